// Shrinks a failing list of steps (delta debugging): drops ever smaller chunks while what is
// left still fails, within a bounded number of replays, and returns what is left.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <type_traits>
#include <vector>

namespace zeko::test {

template <class T>
std::vector<T> Shrink(std::vector<T> steps,
                      const std::function<bool(const std::vector<std::type_identity_t<T>>&)>& fails,
                      int replays = 3000) {
  std::size_t chunks = 2;
  while (steps.size() >= 2 && replays > 0) {
    const std::size_t size = (steps.size() + chunks - 1) / chunks;
    bool reduced = false;
    for (std::size_t start = 0; start < steps.size() && replays > 0; start += size) {
      const std::size_t end = std::min(start + size, steps.size());
      std::vector<T> candidate(steps.begin(),
                               std::next(steps.begin(), static_cast<std::ptrdiff_t>(start)));
      candidate.insert(candidate.end(), std::next(steps.begin(), static_cast<std::ptrdiff_t>(end)),
                       steps.end());
      --replays;
      if (fails(candidate)) {
        steps = std::move(candidate);
        chunks = std::max<std::size_t>(chunks - 1, 2);
        reduced = true;
        break;
      }
    }
    if (!reduced) {
      if (chunks >= steps.size()) break;
      chunks = std::min(steps.size(), chunks * 2);
    }
  }
  return steps;
}

}  // namespace zeko::test
