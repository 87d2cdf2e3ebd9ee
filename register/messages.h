// The register screen's boxes, word for word as the operator sees them; the code and the tests
// both take the texts from here.
#pragma once

#include <string>
#include <string_view>

namespace zeko::register_text {

inline constexpr std::string_view kWarningTitle = "エラー";
inline constexpr std::string_view kEnterSales = "販売金額を入力して下さい";
inline constexpr std::string_view kNotANumber = "数値以外は入力できません";
inline constexpr std::string_view kRateRange = "割引率は 0%～100%にして下さい";

inline constexpr std::string_view kTotalNotANumber = "合計金額に文字が含まれています。";
inline constexpr std::string_view kTotalNotANumberTitle = "不正文字検出";
inline constexpr std::string_view kCopiedTitle = "合計金額取得";
inline std::string Copied(std::string_view total) {
  return "合計金額 ：" + std::string(total) + "円 をクリップボードにコピーしました。";
}

inline constexpr std::string_view kClearTotal = "合計金額 をクリアしますか？";
inline constexpr std::string_view kClearTotalTitle = "合計金額クリア";

}  // namespace zeko::register_text
