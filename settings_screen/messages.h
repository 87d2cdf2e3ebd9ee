// The settings screen's warnings, word for word as the operator sees them; the code and the
// tests both take the texts from here.
#pragma once

#include <string_view>

namespace zeko::settings_text {

inline constexpr std::string_view kWarningTitle = "エラー";
inline constexpr std::string_view kBlank =
    "固定割引率を入力して下さい";  // 編集, Enter key, leaving
inline constexpr std::string_view kBlankEnter = "割引率を入力して下さい";  // the Enter button
inline constexpr std::string_view kBlankUpdate =
    "固定割引率 / 消費税 を入力して下さい";  // 変更確定
inline constexpr std::string_view kNotNumber = "数値以外は入力できません";
inline constexpr std::string_view kRange = "割引率は 0%～100%にして下さい";

}  // namespace zeko::settings_text
