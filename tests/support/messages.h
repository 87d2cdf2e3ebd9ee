// The texts of the boxes the program shows, as the tests expect them: the one place on the test
// side that spells them, one namespace per screen (and one for the settings store), and the
// boxes built from them.
#pragma once

#include <string>
#include <string_view>

#include "runtime/services.h"
#include "settings/module_zeko.h"

namespace zeko::test {

namespace register_text {
inline constexpr std::string_view kEnterSales = "販売金額を入力して下さい";
inline constexpr std::string_view kNotANumber = "数値以外は入力できません";
inline constexpr std::string_view kRateRange = "割引率は 0%～100%にして下さい";
inline constexpr std::string_view kCopiedTitle = "合計金額取得";
inline constexpr std::string_view kClearQuestion = "合計金額 をクリアしますか？";
inline constexpr std::string_view kClearTitle = "合計金額クリア";
inline std::string Copied(std::string_view total) {
  return "合計金額 ：" + std::string(total) + "円 をクリップボードにコピーしました。";
}
}  // namespace register_text

namespace settings_screen_text {
inline constexpr std::string_view kBlank = "固定割引率を入力して下さい";
inline constexpr std::string_view kBlankEnter = "割引率を入力して下さい";
inline constexpr std::string_view kBlankUpdate = "固定割引率 / 消費税 を入力して下さい";
inline constexpr std::string_view kNotANumber = "数値以外は入力できません";
inline constexpr std::string_view kRateRange = "割引率は 0%～100%にして下さい";
inline constexpr std::string_view kCancelTwice =
    "いずれかのフィールドが空白行の場合で、キャンセルしたい場合は、"
    "キャンセルボタンを２回以上押して下さい";
}  // namespace settings_screen_text

namespace settings_text {
inline constexpr std::string_view kBadPath = "パスが不正です";
inline constexpr std::string_view kReadErrorTitle = "ファイル読取エラー";
inline constexpr std::string_view kTrapTitle = "エラートラップ";
inline constexpr std::string_view kCreatingDefaults =
    "設定を保存したファイルが見つからなかったので、デフォルトファイルを作成します";
inline constexpr std::string_view kCreatingDefaultsTitle = "デフォルトファイル作成";
}  // namespace settings_text

// An input warning: title "エラー", warning icon, OK.
inline rt::Box Warning(std::string_view text) {
  return rt::Box{std::string(text), "エラー", rt::Icon::Warning, rt::Buttons::Ok};
}

// A settings-file error: error icon, OK.
inline rt::Box ErrorBox(std::string_view text, std::string_view title) {
  return rt::Box{std::string(text), std::string(title), rt::Icon::Error, rt::Buttons::Ok};
}

// The settings-file error trap's box for an error number the trap does not know.
inline rt::Box TrapBox(int number) {
  return ErrorBox(UnexpectedErrorMessage(number), settings_text::kTrapTitle);
}

// The settings-file error for a folder that is gone.
inline rt::Box BadPathBox() {
  return ErrorBox(settings_text::kBadPath, settings_text::kReadErrorTitle);
}

// 合計金額コピー's confirmation.
inline rt::Box CopiedBox(std::string_view total) {
  return rt::Box{register_text::Copied(total), std::string(register_text::kCopiedTitle),
                 rt::Icon::Information, rt::Buttons::Ok};
}

// クリア's question.
inline rt::Box ClearQuestion() {
  return rt::Box{std::string(register_text::kClearQuestion),
                 std::string(register_text::kClearTitle), rt::Icon::Error,
                 rt::Buttons::YesNoCancel};
}

}  // namespace zeko::test
