// The boxes the program shows, as the tests expect them, built from the texts each screen and
// the settings store keep in their own messages.h (the code shows the same texts).
#pragma once

#include <string>
#include <string_view>

#include "register/messages.h"
#include "runtime/services.h"
#include "settings/messages.h"
#include "settings/module_zeko.h"
#include "settings_screen/messages.h"

namespace zeko::test {

// The settings screen's note under its buttons: a caption, not a box, spelled here once for the
// tests that read it.
inline constexpr std::string_view kCancelTwiceNote =
    "いずれかのフィールドが空白行の場合で、キャンセルしたい場合は、"
    "キャンセルボタンを２回以上押して下さい";

// An input warning: title "エラー", warning icon, OK.
inline rt::Box Warning(std::string_view text) {
  return rt::Box{std::string(text), std::string(register_text::kWarningTitle), rt::Icon::Warning,
                 rt::Buttons::Ok};
}

// A settings-file error: error icon, OK.
inline rt::Box ErrorBox(std::string_view text, std::string_view title) {
  return rt::Box{std::string(text), std::string(title), rt::Icon::Error, rt::Buttons::Ok};
}

// The settings-file error trap's box for an error number the trap does not know.
inline rt::Box TrapBox(int number) {
  return ErrorBox(UnexpectedErrorMessage(number), pref_text::kTrapTitle);
}

// The settings-file error for a folder that is gone.
inline rt::Box BadPathBox() {
  return ErrorBox(pref_text::kBadPath, pref_text::kReadErrorTitle);
}

// 変更確定 that could not write the file: a warning, and the program goes on.
inline rt::Box SaveFailedBox(int number) {
  return rt::Box{SaveFailedMessage(number), std::string(pref_text::kSaveErrorTitle),
                 rt::Icon::Warning, rt::Buttons::Ok};
}

// A settings file longer than the loader reads.
inline rt::Box TooLargeBox() {
  return ErrorBox(FileTooLargeMessage(kPrefFileName), pref_text::kReadErrorTitle);
}

// 合計金額コピー's confirmation.
inline rt::Box CopiedBox(std::string_view total) {
  return rt::Box{register_text::Copied(total), std::string(register_text::kCopiedTitle),
                 rt::Icon::Information, rt::Buttons::Ok};
}

// クリア's question.
inline rt::Box ClearQuestion() {
  return rt::Box{std::string(register_text::kClearTotal),
                 std::string(register_text::kClearTotalTitle), rt::Icon::Error,
                 rt::Buttons::YesNoCancel};
}

// --- the reduced rate's file ---

// ZekoReduced.txt holds no rate the program can use: a warning, and the default goes on.
inline rt::Box ReducedUnreadableBox(std::string_view why) {
  return rt::Box{ReducedUnreadableMessage(kReducedFileName, why, kDefaultReducedRate),
                 std::string(pref_text::kReadErrorTitle), rt::Icon::Warning, rt::Buttons::Ok};
}

// 変更確定 of a new reduced rate while its file holds no rate: nothing saved.
inline rt::Box ReducedNotSavedBox() {
  return rt::Box{ReducedNotSavedMessage(kReducedFileName), std::string(pref_text::kSaveErrorTitle),
                 rt::Icon::Warning, rt::Buttons::Ok};
}

// The reduced rate's file could not be written.
inline rt::Box ReducedSaveFailedBox(int number) {
  return rt::Box{ReducedSaveFailedMessage(kReducedFileName, number),
                 std::string(pref_text::kSaveErrorTitle), rt::Icon::Warning, rt::Buttons::Ok};
}

}  // namespace zeko::test
