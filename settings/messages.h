// What the settings store says when the settings file fails it, word for word as the operator
// sees it; the code and the tests both take the texts from here.
#pragma once

#include <string>
#include <string_view>

#include "runtime/files.h"
#include "runtime/numeric.h"

namespace zeko::pref_text {

inline constexpr std::string_view kCreatingDefault =
    "設定を保存したファイルが見つからなかったので、デフォルトファイルを作成します";
inline constexpr std::string_view kCreatingDefaultTitle = "デフォルトファイル作成";
inline constexpr std::string_view kBadPath = "パスが不正です";
inline constexpr std::string_view kNotFound = "ファイルが見つかりません";
inline constexpr std::string_view kReadErrorTitle = "ファイル読取エラー";  // both boxes above
inline constexpr std::string_view kTrapTitle = "エラートラップ";
inline constexpr std::string_view kSaveErrorTitle = "保存エラー";

}  // namespace zeko::pref_text

namespace zeko {

// The box for an error nothing expected: three lines, the last naming the error number.
inline std::string UnexpectedErrorMessage(int number) {
  return "予期せぬエラーです。プログラムを終了します。\r\n"
         "プログラム作成者に エラー番号 を報告してください\r\n"
         "（エラー番号： " +
         rt::LongToText(number) + "）";
}

// A settings file longer than the loader reads: said plainly, before the program ends.
inline std::string FileTooLargeMessage(std::string_view fileName) {
  return "設定ファイル " + std::string(fileName) + " が大きすぎるため読み込めません（" +
         std::to_string(rt::kMaxFileBytes) + " バイトまで）。\r\nファイルを確認してください。";
}

// A save that could not write the file; the program goes on with the edit on screen.
inline std::string SaveFailedMessage(int number) {
  return "設定を保存できませんでした。画面の値はそのまま残っています。\r\n"
         "（エラー番号： " +
         rt::LongToText(number) + "）";
}

// --- the reduced rate's file, ZekoReduced.txt ---

// The file is there but holds no rate the program can use: what the program does instead.
inline std::string ReducedUnreadableMessage(std::string_view fileName, std::string_view why,
                                            int fallback) {
  return "軽減税率のファイル " + std::string(fileName) + " を読み込めません（" + std::string(why) +
         "）。\r\n軽減税率は " + std::to_string(fallback) +
         "% で続けます。ファイルはそのまま残し、書き換えません。";
}
inline constexpr std::string_view kReducedNotAFile = "開けないか、ファイルではありません";
inline constexpr std::string_view kReducedNotARate = "0～100 の税率が 1 つ書かれていません";
inline std::string ReducedTooLarge() {
  return std::to_string(rt::kMaxFileBytes) + " バイトを超えています";
}

// 変更確定 with a new reduced rate while its file cannot be read: nothing is written.
inline std::string ReducedNotSavedMessage(std::string_view fileName) {
  return "軽減税率のファイル " + std::string(fileName) +
         " を読み込めないため、何も保存していません。\r\n"
         "このファイルを直すか削除してから、もう一度保存してください。";
}

// The reduced rate's file could not be written; the program goes on with the edit on screen.
inline std::string ReducedSaveFailedMessage(std::string_view fileName, int number) {
  return "軽減税率を " + std::string(fileName) +
         " に保存できませんでした。画面の値はそのまま残っています。\r\n（エラー番号： " +
         rt::LongToText(number) + "）";
}

}  // namespace zeko
