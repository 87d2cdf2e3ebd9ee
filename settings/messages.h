// What the settings store says when the settings file fails it, word for word as the operator
// sees it; the code and the tests both take the texts from here.
#pragma once

#include <string>
#include <string_view>

#include "runtime/numeric.h"

namespace zeko::pref_text {

inline constexpr std::string_view kCreatingDefault =
    "設定を保存したファイルが見つからなかったので、デフォルトファイルを作成します";
inline constexpr std::string_view kCreatingDefaultTitle = "デフォルトファイル作成";
inline constexpr std::string_view kBadPath = "パスが不正です";
inline constexpr std::string_view kNotFound = "ファイルが見つかりません";
inline constexpr std::string_view kReadErrorTitle = "ファイル読取エラー";  // both boxes above
inline constexpr std::string_view kTrapTitle = "エラートラップ";

}  // namespace zeko::pref_text

namespace zeko {

// The box for an error nothing expected: three lines, the last naming the error number.
inline std::string UnexpectedErrorMessage(int number) {
  return "予期せぬエラーです。プログラムを終了します。\r\n"
         "プログラム作成者に エラー番号 を報告してください\r\n"
         "（エラー番号： " +
         rt::LongToText(number) + "）";
}

}  // namespace zeko
