#include "record/figures.h"

#include <algorithm>
#include <limits>

#include "runtime/error.h"
#include "runtime/money.h"
#include "runtime/numeric.h"
#include "runtime/services.h"

namespace zeko::record {

namespace {

// The fields of a Line, as the figures read them.
LineFields FieldsOf(const Line& line) {
  LineFields f;
  f.kind = line.kind;
  f.number = line.number;
  f.values = line.values;
  auto set = [&f](Field field, std::string_view text) {
    f.at[static_cast<std::size_t>(field)] = text;
  };
  set(Field::Instance, line.instance);
  set(Field::TaxRate, line.taxRate);
  set(Field::TaxKind, line.taxKind);
  set(Field::Amount, line.amount);
  set(Field::Total, line.total);
  set(Field::FromInstance, line.fromInstance);
  return f;
}

void WorkOutTax(RateFigures& r) {
  r.tax =
      r.amounts.overflow || !r.percent ? rt::Money{} : rt::TaxIncluded(r.amounts.value, *r.percent);
}

rt::MoneySum Negated(const rt::MoneySum& sum) {
  rt::MoneySum out;
  if (sum.overflow || sum.value.raw == std::numeric_limits<std::int64_t>::min()) {
    out.overflow = true;
  } else {
    out.add(rt::Money::fromRaw(-sum.value.raw));
  }
  return out;
}

void Add(rt::MoneySum& into, const rt::MoneySum& other) {
  if (other.overflow) {
    into.overflow = true;
    into.value = {};
  } else {
    into.add(other.value);
  }
}

// Lowest rate first; rates that are no number last, in the order of their texts, as are texts
// of equal value ("8" and "8.0"); at one rate, unsaid, then standard, then reduced.
void SortRates(std::vector<RateFigures>& rates) {
  auto kindOrder = [](std::string_view kind) {
    return kind.empty() ? 0 : kind == rt::TaxKindName(rt::TaxKind::Standard) ? 1 : 2;
  };
  std::sort(rates.begin(), rates.end(), [&](const RateFigures& a, const RateFigures& b) {
    const auto &x = a.percent, &y = b.percent;
    if (x && y && x->raw != y->raw) return x->raw < y->raw;
    if (x.has_value() != y.has_value()) return x.has_value();
    if (a.rate != b.rate) return a.rate < b.rate;
    return kindOrder(a.kind) < kindOrder(b.kind);
  });
}

}  // namespace

std::vector<RateFigures> LessByRate(std::span<const RateFigures> from,
                                    std::span<const RateFigures> taken) {
  std::vector<RateFigures> out(from.begin(), from.end());
  for (const RateFigures& t : taken) {
    auto it = std::find_if(out.begin(), out.end(), [&](const RateFigures& r) {
      return r.rate == t.rate && r.kind == t.kind;
    });
    if (it == out.end()) {
      out.push_back({t.rate, {}, {}, t.kind, t.percent});
      it = std::prev(out.end());
    }
    Add(it->amounts, Negated(t.amounts));
  }
  for (RateFigures& r : out) WorkOutTax(r);
  SortRates(out);
  return out;
}

DayFigures WithoutVoids(const DayFigures& figures) {
  DayFigures out = figures;
  out.sales = figures.sales - std::min(figures.sales, figures.voids.count);
  Add(out.salesSum, Negated(figures.voids.sum));
  out.byRate = LessByRate(figures.byRate, figures.voids.byRate);
  // A rate whose every sale was voided is no rate of the day any more.
  std::erase_if(out.byRate, [](const RateFigures& r) {
    return !r.amounts.overflow && r.amounts.value.raw == 0;
  });
  Add(out.withoutTax, Negated(figures.voids.withoutTax));
  out.voids = {};
  return out;
}

std::vector<RateFigures> ByRateAlone(std::span<const RateFigures> byRate) {
  std::vector<RateFigures> out;
  for (const RateFigures& r : byRate) {
    // Sorted by rate: one percentage's groups stand together.
    if (out.empty() || out.back().rate != r.rate) {
      out.push_back({r.rate, {}, {}, {}, r.percent});
    }
    RateFigures& merged = out.back();
    if (r.amounts.overflow) {
      merged.amounts.overflow = true;
    } else {
      merged.amounts.add(r.amounts.value);
    }
  }
  for (RateFigures& r : out) WorkOutTax(r);
  return out;
}

DayFigures Figures(std::span<const Line> lines) {
  RunningFigures running;
  for (std::size_t i = 0; i < lines.size(); ++i) running.shown_.count(FieldsOf(lines[i]), i);
  return running.figures();
}

DayFigures Figures(const DayRead& day) {
  return RunningFigures(day).figures();
}

void RunningFigures::countLines(const DayRead& day, std::size_t from, std::size_t to, Counted& into,
                                const std::function<void(const LineFields&)>& each) {
  if (from >= to) return;
  // Each line is kept until the next line has said whether it marks this one torn.
  LineFields lines[2];
  bool ok = day.check(from, lines[from % 2]);
  for (std::size_t i = from; i < to; ++i) {
    LineFields& cur = lines[i % 2];
    LineFields& next = lines[1 - i % 2];
    const bool last = i + 1 == day.size();
    const bool nextOk = !last && day.check(i + 1, next);
    if (!ok || (last && !day.lastLineEnded()) || (nextOk && next.kind == Kind::Torn)) {
      ++into.figures.damaged;
    } else {
      if (each) each(cur);
      into.count(cur, i);
    }
    ok = nextOk;
  }
}

void RunningFigures::follow(const DayRead& day) {
  const std::size_t n = day.size();
  // Settled: every line but the last whole one and one without its line end.
  std::size_t settle = n == 0 ? 0 : n - 1;
  if (!day.lastLineEnded() && settle > 0) --settle;
  if (settle > settledLines_) {
    countLines(day, settledLines_, settle, settled_);
    settledLines_ = settle;
  }
  shown_ = settled_;
  countLines(day, settledLines_, n, shown_);
}

void RunningFigures::add(const DayRead& day, std::size_t from,
                         const std::function<void(const LineFields&)>& each) {
  countLines(day, from, day.size(), shown_, each);
}

void RunningFigures::Counted::count(const LineFields& line, std::size_t at) {
  switch (line.kind) {
    case Kind::Damaged:
      ++figures.damaged;
      return;
    case Kind::Torn:
      // A 破損 marker only says the line before it was cut short; it is no step of its writer.
      return;
    case Kind::Sale:
      ++figures.sales;
      figures.salesSum.add(line.values.amount);
      if (line[Field::TaxRate].empty()) {
        figures.withoutTax.add(line.values.amount);
      } else {
        rate(figures.byRate, line[Field::TaxRate], line.values.taxKind, line.values.taxRate)
            .add(line.values.amount);
      }
      break;
    case Kind::Void:
    case Kind::Return: {
      TakenBack& taken = line.kind == Kind::Void ? figures.voids : figures.returns;
      ++taken.count;
      taken.sum.add(line.values.amount);
      if (line[Field::TaxRate].empty()) {
        taken.withoutTax.add(line.values.amount);
      } else {
        rate(taken.byRate, line[Field::TaxRate], line.values.taxKind, line.values.taxRate)
            .add(line.values.amount);
      }
      break;
    }
    case Kind::CarryOver:
      instance(line[Field::FromInstance]).carriedOver = true;
      break;
    case Kind::Clear:
    case Kind::Start:
    case Kind::End:
    case Kind::PaidIn:  // cash in the drawer, no sale: the till's close counts it
    case Kind::PaidOut:
    case Kind::Receipt:  // a paper for the customer; its sales are counted as sales
    case Kind::Tender:   // how a customer paid: the close counts it
      break;
  }
  InstanceFigures& f = instance(line[Field::Instance]);
  f.lastTotal = line[Field::Total];
  f.endedNormally = line.kind == Kind::End;
  Places& p = places[last];
  p.last = at;
  p.wrote = true;
  if (line.kind == Kind::Start) {
    p.start = at;
    p.started = true;
  }
}

InstanceFigures& RunningFigures::Counted::instance(std::string_view id) {
  auto& all = figures.instances;
  if (last < all.size() && all[last].instance == id) return all[last];
  for (last = 0; last < all.size(); ++last) {
    if (all[last].instance == id) return all[last];
  }
  places.emplace_back();
  InstanceFigures& added = all.emplace_back();
  added.instance = std::string(id);
  return added;
}

// A day has a rate or two: a short list beats a map.
rt::MoneySum& RunningFigures::Counted::rate(std::vector<RateFigures>& into, std::string_view text,
                                            rt::TaxKind kind, std::optional<rt::Money> percent) {
  // Only the kinds the register writes name a group; any other word counts as unsaid.
  const std::string_view name = rt::TaxKindName(kind);
  for (RateFigures& r : into) {
    if (r.rate == text && r.kind == name) return r.amounts;
  }
  RateFigures& added = into.emplace_back();
  added.rate = std::string(text);
  added.kind = std::string(name);
  added.percent = percent;
  return added.amounts;
}

DayFigures RunningFigures::figures() const {
  DayFigures out = shown_.figures;
  for (auto* rates : {&out.byRate, &out.voids.byRate, &out.returns.byRate}) {
    for (RateFigures& r : *rates) WorkOutTax(r);
    SortRates(*rates);
  }
  return out;
}

std::optional<std::size_t> RunningFigures::startOf(std::string_view id) const {
  const auto& all = shown_.figures.instances;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].instance == id && shown_.places[i].started) return shown_.places[i].start;
  }
  return std::nullopt;
}

std::optional<std::size_t> RunningFigures::lastLineOf(std::string_view id) const {
  const auto& all = shown_.figures.instances;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].instance == id && shown_.places[i].wrote) return shown_.places[i].last;
  }
  return std::nullopt;
}

}  // namespace zeko::record
