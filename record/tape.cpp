/*
 * Turns lines of the day's record into the text an operator reads or copies. ToRow words one line
 * as a row and both TabSeparated overloads export such rows, while FigureLines feeds FiguresText
 * in the same way. BreakdownOf and FindCarryOver instead search the record around one run's own
 * start and クリア lines. ChangeFor and TaxRateHint work from values alone. No state is kept between
 * calls, so each result is only as fresh as the lines, figures and register total passed in.
 */
#include "record/tape.h"

#include <algorithm>
#include <charconv>

#include "record/receipt.h"
#include "record/tax_rates.h"
#include "runtime/error.h"
#include "runtime/money.h"
#include "runtime/money_text.h"
#include "runtime/numeric.h"
#include "runtime/services.h"

namespace zeko::record {

namespace {

// A cell of tab-separated text stays one cell on one row, and a spreadsheet takes it as text,
// as it takes the file's fields. An amount with separators ("-1,000") is a number, no formula.
void AppendCell(std::string& out, std::string_view cell) {
  // The separators are dropped from a copy only, so the cell keeps its commas. "-1,000" is tested
  // as "-1000", found numeric and written without the apostrophe, while a formula-like text that
  // is no number gets one in front.
  if (LooksLikeFormula(cell)) {
    std::string digits(cell);
    std::erase(digits, ',');
    if (!rt::IsNumericText(digits)) out += '\'';
  }
  // Each character is replaced one for one, so a CR LF inside a cell becomes two spaces.
  for (const char c : cell) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

// The tab goes before each cell but the first, so an empty cell still holds its place and later
// columns don't shift.
void AppendRow(std::string& out, const std::array<std::string, kColumns>& cells) {
  for (std::size_t c = 0; c < kColumns; ++c) {
    if (c != 0) out += '\t';
    AppendCell(out, cells[c]);
  }
  out += "\r\n";
}

void AppendHeader(std::string& out) {
  std::array<std::string, kColumns> titles;
  for (std::size_t c = 0; c < kColumns; ++c) titles[c] = kColumnTitles[c];
  AppendRow(out, titles);
}

}  // namespace

// Only the length and three separators are checked, not the digits. The length test comes first in
// the condition, which keeps the indexing inside the text; a shorter time is returned whole.
std::string TimeOfDay(std::string_view time) {
  // "YYYY-MM-DDThh:mm:ss..." : the clock time is characters 11 to 18.
  if (time.size() >= 19 && time[10] == 'T' && time[13] == ':' && time[16] == ':') {
    return std::string(time.substr(11, 8));
  }
  return std::string(time);
}

// Builds the words piece by piece and leaves out what was not keyed: an empty quantity or "1" adds
// no "×", and an empty tax rate adds no tax words.
std::string SaleWords(const Line& line) {
  std::string words = rt::WithThousands(line.keyed);
  if (!line.quantity.empty() && line.quantity != "1") {
    words += " × " + rt::WithThousands(line.quantity);
  }
  // A typed "0" applies no discount worth naming; the register cuts the fraction with it.
  const bool discount = line.discountSource != DiscountSource::None && !line.discountRate.empty() &&
                        !(line.discountSource == DiscountSource::Typed && line.discountRate == "0");
  // A preset of "0" is still named, as "−0%(固定1)", because only a typed zero is left out above.
  if (discount) {
    words += "  −" + line.discountRate + "%";
    words += line.discountSource == DiscountSource::Preset
                 ? "(固定" + std::to_string(line.preset) + ")"
                 : std::string("(任意)");
  }
  if (!line.taxRate.empty()) {
    words += IsReducedSale(line) ? "  軽減" : "  税込";
    words += line.taxRate + "%";
  }
  return words;
}

// The kind of tax counts only together with a tax rate, so a sale without tax is not reduced
// whatever its taxKind holds. SaleWords takes the word 軽減 from this test and ToRow the mark, so
// the two agree.
bool IsReducedSale(const Line& line) {
  return line.kind == Kind::Sale && !line.taxRate.empty() &&
         line.values.taxKind == rt::TaxKind::Reduced;
}

// Cells that a case does not set stay empty. 金額 is filled only for sales and for cash paid in or
// out, so adding up that column does not count a sale again through its receipt, tender, void or
// return.
TapeRow ToRow(const Line& line) {
  TapeRow row;
  auto set = [&row](Column c, std::string text) {
    row.cells[static_cast<std::size_t>(c)] = std::move(text);
  };
  set(Column::Time, TimeOfDay(line.time));
  set(Column::Number, line.number > 0 ? std::to_string(line.number) : std::string());
  set(Column::Kind, std::string(KindText(line.kind)));
  set(Column::Instance, line.instance);
  // There is no default case: a kind without one would keep TapeRow's initial RowKind::Damaged and
  // an empty 内容, so a new kind needs its own case here.
  switch (line.kind) {
    case Kind::Sale:
      row.kind = RowKind::Sale;
      set(Column::What, SaleWords(line) + (IsReducedSale(line) ? std::string(kReducedMark) : ""));
      set(Column::Amount, rt::WithThousands(line.amount));
      set(Column::Total, rt::WithThousands(line.total));
      break;
    // priorTotal is the amount that was wiped out and total is what stands after it, so the row
    // shows both sides of the クリア.
    case Kind::Clear:
      row.kind = RowKind::Clear;
      set(Column::What, "合計金額 " + rt::WithThousands(line.priorTotal) + " をクリア");
      set(Column::Total, rt::WithThousands(line.total));
      break;
    case Kind::Start:
      row.kind = RowKind::StartEnd;
      set(Column::What, "起動");
      set(Column::Total, rt::WithThousands(line.total));
      break;
    case Kind::End:
      row.kind = RowKind::StartEnd;
      set(Column::What, "正常終了");
      set(Column::Total, rt::WithThousands(line.total));
      break;
    case Kind::CarryOver:
      row.kind = RowKind::CarryOver;
      // Not in 金額: the run it came from recorded those sales already.
      set(Column::What, "起動 " + line.fromInstance + " の合計金額 " +
                            rt::WithThousands(line.priorTotal) + " を引き継ぎ");
      set(Column::Total, rt::WithThousands(line.total));
      break;
    case Kind::PaidIn:
    case Kind::PaidOut:
      row.kind = RowKind::CarryOver;  // cash moved by hand: set apart from the sales like it
      set(Column::What, line.reason);
      set(Column::Amount, rt::WithThousands(line.amount));
      set(Column::Total, rt::WithThousands(line.total));
      break;
    case Kind::Receipt: {
      row.kind = RowKind::Receipt;
      // Not in 金額: the sales it lists are there already.
      std::string what = "No." + line.receiptNumber + (line.reprint ? " 【再発行】" : "") +
                         "  合計 " + rt::WithThousands(line.amount);
      // A receipt without a tendered amount gets no お預かり.
      if (!line.keyed.empty()) what += "  お預かり " + rt::WithThousands(line.keyed);
      set(Column::What, std::move(what));
      set(Column::Total, rt::WithThousands(line.total));
      break;
    }
    case Kind::Void:
    case Kind::Return: {
      row.kind = line.kind == Kind::Void ? RowKind::Void : RowKind::Return;
      // Not in 金額: the sale it takes back is there already.
      std::string what;
      if (line.kind == Kind::Void) {
        // A void needs only the number it refers to, whereas a return may name a sale in another
        // day's file, so its reference is parsed into file and number.
        what = "No." + line.reference + " を取消";
      } else if (const auto where = ParseReturnReference(line.reference)) {
        what = "返品 No." + line.receiptNumber + "  " + where->file + " No." +
               std::to_string(where->number);
      } else {
        // A reference that does not parse is shown as written, so the row still tells what the
        // return was for.
        what = "返品 " + line.reference;
      }
      what += "  " + rt::WithThousands(line.amount);
      if (!line.taxRate.empty()) {
        // IsReducedSale is true for sales alone, so voids and returns compare the line's own
        // taxKind text with the reduced rate's name.
        const bool reduced = line.taxKind == rt::TaxKindName(rt::TaxKind::Reduced);
        what += (reduced ? "  軽減" : "  税込") + line.taxRate + "%" +
                (reduced ? std::string(kReducedMark) : "");
      }
      set(Column::What, std::move(what));
      set(Column::Total, rt::WithThousands(line.total));
      break;
    }
    case Kind::Tender: {
      row.kind = RowKind::Receipt;
      // Not in 金額: how sales already there were paid.
      std::string what = line.tender + "  " + rt::WithThousands(line.amount);
      // お預かり is worth showing only when it differs from the amount: 1,000 handed over for 1,000
      // adds nothing, 2,000 for 1,000 does.
      if (!line.keyed.empty() && line.keyed != line.amount) {
        what += "  お預かり " + rt::WithThousands(line.keyed);
      }
      set(Column::What, what + "  (No." + line.receiptNumber + ")");
      set(Column::Total, rt::WithThousands(line.total));
      break;
    }
    // 合計金額 stays empty here and for a damaged line, since neither case sets it.
    case Kind::Torn:
      row.kind = RowKind::Damaged;
      set(Column::What, "前の行は書き込みの途中で途切れています");
      break;
    // This replaces the 種別 already set before the switch; the unread text itself follows in 内容,
    // and AppendCell later flattens its tabs and line breaks on export.
    case Kind::Damaged:
      row.kind = RowKind::Damaged;
      set(Column::Kind, "破損");
      set(Column::What, "読めない行: " + line.raw);
      break;
  }
  return row;
}

// `rows` holds indexes into `lines` and sets the order of the export, so a repeated index gives a
// repeated row. An index past the end is skipped, and the header is written even when no row
// follows.
std::string TabSeparated(std::span<const Line> lines, std::span<const std::size_t> rows) {
  std::string out;
  AppendHeader(out);
  for (const std::size_t r : rows) {
    if (r < lines.size()) AppendRow(out, ToRow(lines[r]).cells);
  }
  return out;
}

std::string TabSeparated(std::span<const Line> lines) {
  std::string out;
  AppendHeader(out);
  for (const Line& line : lines) AppendRow(out, ToRow(line).cells);
  return out;
}

// --- the day's figures, line by line ---

std::vector<FigureLine> FigureLines(const DayFigures& figures) {
  // A voided sale leaves the day's sales; the voids and returns are listed below them.
  const DayFigures& all = figures;
  // Sales, rates and damaged lines are read from `f`, voids and returns from `all`. Mixing them up
  // would either leave voided sales in the day's total or depend on what WithoutVoids does to the
  // void count.
  const DayFigures f = all.voids.count > 0 ? WithoutVoids(all) : all;
  std::vector<FigureLine> out;
  out.push_back({"売上件数", rt::AmountText(static_cast<std::int64_t>(f.sales)) + " 件"});
  out.push_back({"売上合計", rt::SumText(f.salesSum)});
  // The tax has no overflow flag of its own, so it follows its group's: when the amounts
  // overflowed, the overflow word is printed instead of a figure.
  for (const RateFigures& r : f.byRate) {
    const std::string tax =
        r.amounts.overflow ? std::string(rt::kOverflowWord) : rt::AmountText(r.tax);
    const std::string kind = r.kind.empty() ? std::string("税込") : r.kind;
    out.push_back(
        {kind + " " + r.rate + "% 対象", rt::SumText(r.amounts) + "（うち消費税 " + tax + "）"});
  }
  out.push_back({"税率指定なし", rt::SumText(f.withoutTax)});
  if (all.voids.count > 0) {
    out.push_back({"取消", std::to_string(all.voids.count) + " 件 " + rt::SumText(all.voids.sum)});
  }
  if (all.returns.count > 0) {
    out.push_back(
        {"返品", std::to_string(all.returns.count) + " 件 " + rt::SumText(all.returns.sum)});
  }
  if (f.damaged > 0) out.push_back({"読めない行", std::to_string(f.damaged) + " 行"});
  return out;
}

// Caption and value pass through AppendCell like the tape's cells, so the same rules on tabs and
// formulas hold. The date row is written even when `lines` is empty.
std::string FiguresText(std::string_view date, std::span<const FigureLine> lines) {
  std::string out;
  auto row = [&out](std::string_view caption, std::string_view value) {
    AppendCell(out, caption);
    out += '\t';
    AppendCell(out, value);
    out += "\r\n";
  };
  row("集計", date);
  for (const FigureLine& line : lines) row(line.caption, line.value);
  return out;
}

// Goes by the group's kind and not its percentage, so a standard rate of 8% does not count as
// reduced, nor does a group whose kind is empty.
bool HasReducedSales(const DayFigures& figures) {
  return std::any_of(figures.byRate.begin(), figures.byRate.end(), [](const RateFigures& r) {
    return r.kind == rt::TaxKindName(rt::TaxKind::Reduced);
  });
}

// --- the total with its breakdown ---

TotalBreakdown BreakdownOf(const DayRead& day, std::string_view self,
                           std::string_view registerTotal) {
  using Problem = TotalBreakdown::Problem;
  // Back from the end to this run's last クリア or its start: what makes up its total now.
  std::vector<Line> sales;
  std::vector<std::int64_t> voided;  // taken back out of the total: no part of it now
  bool carried = false;
  // Walking backward meets a void before the sale it took back, so `voided` already holds the
  // number when that sale comes up. With sale 5, sale 6 and a void of 5, the walk notes 5, keeps 6
  // and skips 5.
  for (std::size_t i = day.size(); i-- > 0;) {
    Line line = day.line(i);
    // Must come before the stop below, or another run's クリア or start would end the search too
    // early.
    if (line.instance != self) continue;
    // A carry-over from before this クリア is never reached, so it no longer blocks the breakdown.
    if (line.kind == Kind::Clear || line.kind == Kind::Start) break;
    if (line.kind == Kind::CarryOver) carried = true;
    if (line.kind == Kind::Void) {
      if (const auto n = ParseVoidReference(line.reference)) voided.push_back(*n);
    }
    if (line.kind == Kind::Sale &&
        std::find(voided.begin(), voided.end(), line.number) == voided.end()) {
      sales.push_back(std::move(line));
    }
  }
  // Puts the sales back into the order of the record before they are summed.
  std::reverse(sales.begin(), sales.end());
  const DayFigures f = Figures(sales);
  // Checked ahead of the comparison: a carried amount has no sale line here, so the sums would
  // normally differ and the operator would get the less useful reason.
  if (carried) {
    return {Problem::CarriedOver,
            "合計金額に引き継いだ金額が含まれるため、内訳付きではコピーできません。"};
  }
  const bool overflow = f.salesSum.overflow || f.withoutTax.overflow ||
                        std::any_of(f.byRate.begin(), f.byRate.end(),
                                    [](const RateFigures& r) { return r.amounts.overflow; });
  if (overflow) return {Problem::Overflow, "金額が大きすぎるため、内訳を計算できません。"};
  const std::optional<rt::Money> total = rt::MoneyOf(registerTotal);
  // Compares the scaled numbers exactly, fractions of a yen included, and not their texts. A
  // register total that cannot be read as money is refused in the same way.
  if (!total || total->raw != f.salesSum.value.raw) {
    return {Problem::Differs, "記録の売上 " + rt::SumText(f.salesSum) + " 円が合計金額 " +
                                  rt::WithThousands(registerTotal) +
                                  " 円と合わないため、内訳付きではコピーできません。"};
  }
  // The total has matched the sum by now, so a register holding an amount without recorded sales
  // was already answered with Differs.
  if (f.sales == 0) return {Problem::NoSales, "クリアのあとの売上がありません。"};
  std::string text = "合計 " + rt::SumText(f.salesSum) + "円";
  for (const RateFigures& r : f.byRate) {
    // Two groups of one percentage (both keys set to the same rate) say which is which.
    const bool twin = std::count_if(f.byRate.begin(), f.byRate.end(),
                                    [&](const RateFigures& o) { return o.rate == r.rate; }) > 1;
    // The count above includes `r` itself, hence more than 1. With both keys at 8% the groups read
    // "標準 8%対象" and "軽減 8%対象"; with 10% and 8% no kind is needed.
    const std::string kind = !twin ? std::string() : r.kind.empty() ? "税込 " : r.kind + " ";
    text += "\r\n（" + kind + r.rate + "%対象 " + rt::SumText(r.amounts) + "円 内消費税 " +
            rt::AmountText(r.tax) + "円）";
  }
  if (f.withoutTax.value.raw != 0)
    text += "\r\n（税率指定なし " + rt::SumText(f.withoutTax) + "円）";
  return {Problem::None, text};
}

// --- carry-over ---

std::optional<CarryOverOffer> FindCarryOver(const RunningFigures& day, std::string_view self,
                                            const std::function<bool(std::string_view)>& isLive,
                                            const RunningFigures* dayBefore) {
  // The own start line is the boundary that tells earlier runs from those still writing, so
  // without it nothing can be offered.
  const auto ownStart = day.startOf(self);
  if (!ownStart) return std::nullopt;
  // The run before this one: the instance whose last line came last before this one started.
  const DayFigures figures = day.figures();
  // Points into `figures`, which is therefore kept as a local until the end and not used as a
  // temporary.
  const InstanceFigures* previous = nullptr;
  std::size_t previousLast = 0;
  for (const InstanceFigures& f : figures.instances) {
    if (f.instance == self || f.instance.empty()) continue;
    const auto last = day.lastLineOf(f.instance);
    if (!last || *last > *ownStart) continue;  // still writing beside this one
    if (!previous || *last > previousLast) {
      previous = &f;
      previousLast = *last;
    }
  }
  // Declared outside the block below because `previous` may point into its instances until the
  // return.
  DayFigures before;
  if (!previous && dayBefore) {
    // None today: the run that wrote last on the day before, unless it was carried over since.
    before = dayBefore->figures();
    for (const InstanceFigures& f : before.instances) {
      if (f.instance.empty()) continue;
      const auto last = dayBefore->lastLineOf(f.instance);
      if (last && (!previous || *last > previousLast)) {
        previous = &f;
        previousLast = *last;
      }
    }
    if (previous) {
      // The day before cannot show a carry-over made after midnight, so today's figures are asked
      // about the same instance.
      for (const InstanceFigures& f : figures.instances) {
        if (f.instance == previous->instance && f.carriedOver) return std::nullopt;
      }
    }
  }
  // Only the one run chosen is judged. When it ended normally or was carried over, the answer is
  // no offer, not a look at an older run.
  if (!previous || previous->endedNormally || previous->carriedOver) return std::nullopt;
  // A run known only as the one carried from has no total of its own.
  if (previous->lastTotal == "0" || previous->lastTotal.empty()) return std::nullopt;
  // An empty isLive is skipped, since calling an empty std::function throws. It is asked last, so
  // only for a run that would otherwise be offered.
  if (isLive && isLive(previous->instance)) return std::nullopt;
  return CarryOverOffer{previous->instance, previous->lastTotal};
}

std::string CarryOverText(const CarryOverOffer& offer) {
  return "前回は正常に終了していません。最後の合計金額: " + rt::WithThousands(offer.total);
}

// The total must be exactly the text "0". A missing total means the screen is not shown, while an
// empty text counts as a total other than 0 and gets the second message.
std::optional<std::string> CarryOverRefusal(const std::optional<std::string>& registerTotal) {
  if (!registerTotal) return "レジ画面（ゼコ機能）が表示されていないため、引き継げません。";
  if (*registerTotal != "0") {
    return "合計金額が 0 ではないため、引き継げません（いまの合計金額: " +
           rt::WithThousands(*registerTotal) + "）。";
  }
  return std::nullopt;
}

// --- change due ---

ChangeDue ChangeFor(std::string_view tendered, std::string_view total) {
  ChangeDue due;
  // Blank input, or only commas and spaces, is not an error: the state stays Empty and there is no
  // text.
  if (tendered.find_first_not_of(", ") == std::string_view::npos) return due;
  // Fifteen digits hold any amount of cash and keep the arithmetic far from overflow.
  const std::optional<std::int64_t> typed = rt::TypedWhole(tendered, 15, ", ");
  if (!typed) {
    due.state = ChangeDue::State::NotANumber;
    due.text = "お預かり金額は円単位の数字で入力してください";
    return due;
  }
  const auto sum = rt::MoneyOf(total);
  if (!sum) {
    due.state = ChangeDue::State::NotANumber;
    due.text = "合計金額が数字ではありません";
    return due;
  }
  const std::int64_t paid = *typed;
  const std::int64_t owed = sum->raw / rt::Money::kScale;  // cut toward zero
  // For a total of 1,234.5 the amount owed is 1234, so "2,000" leaves 766 as change and "1,000"
  // gives -234. The shortage is then stored as a positive 234, with the state telling the two
  // apart.
  const std::int64_t diff = paid - owed;
  if (diff == 0) {
    due.state = ChangeDue::State::Exact;
    due.text = "お釣りなし（ちょうど）";
  } else if (diff > 0) {
    due.state = ChangeDue::State::Change;
    due.yen = diff;
    due.text = "お釣り " + rt::AmountText(diff) + " 円";
  } else {
    due.state = ChangeDue::State::Short;
    due.yen = -diff;
    due.text = "不足 " + rt::AmountText(-diff) + " 円";
  }
  return due;
}

// --- tax rate ---

std::int32_t DateKeyOf(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return 0;
  int y = 0, m = 0, d = 0;
  // from_chars stops without an error at the first character that is no digit, so "1x" would pass
  // as 1 if the end pointer were not checked too.
  auto num = [&](std::size_t from, std::size_t n, int& out) {
    const char* b = date.data() + from;
    const auto r = std::from_chars(b, b + n, out);
    return r.ec == std::errc() && r.ptr == b + n;
  };
  if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d)) return 0;
  // The day is held to 1 to 31 whatever the month, so this is a range check and not a calendar
  // check.
  if (m < 1 || m > 12 || d < 1 || d > 31) return 0;
  return DateKey(y, m, d);
}

// For settings of 8 and 8 on 2026-12-22 only the standard rate fails, giving "設定の消費税率 8%
// は、いまの消費税率ではありません（標準税率 10%・軽減税率 8%）。"
std::string TaxRateHint(int standard, int reduced, std::int32_t date) {
  const SettingsMatch match = MatchSettings(standard, reduced, date);
  if (match.both()) return {};
  std::string current;
  for (const TaxRate& rate : kTaxRates) {
    // The first day counts and `until` does not: on 2019-09-30 only "消費税 8%" passes, one day later
    // both rates of the new row do. An `until` of 0 means no end.
    if (rate.since > date || (rate.until != 0 && date >= rate.until)) continue;
    if (!current.empty()) current += "・";
    current += rate.name;
  }
  std::string hint = "設定の";
  if (!match.standard) hint += "消費税率 " + std::to_string(standard) + "%";
  if (!match.standard && !match.reduced) hint += "・";
  if (!match.reduced) hint += "軽減税率 " + std::to_string(reduced) + "%";
  // The last branch needs no test: both settings matching returned early, so only the reduced rate
  // can be wrong there.
  hint += !match.standard && !match.reduced ? " は、いまの税率ではありません"
          : !match.standard                 ? " は、いまの消費税率ではありません"
                                            : " は、いまの軽減税率ではありません";
  // A date before the first rate, such as the 0 DateKeyOf gives for unreadable text, finds no
  // names, and the brackets are left out.
  if (!current.empty()) hint += "（" + current + "）";
  return hint + "。";
}

}  // namespace zeko::record
