// The table of character references: seven table strings, each a run of entries, an entry
// being the character's byte followed by its reference text (without '&', with ';').
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veskor {

// clang-format off
inline constexpr std::array<std::string_view, 7> kCharRefTable = {
    // 32 entries
        "\xD6" "Ouml; " "\xF6" "ouml; " "\xDC" "Uuml; " "\xFC" "uuml; "
        "\xC4" "Auml; " "\xE4" "auml; " "\x26" "amp; " "\xDF" "szlig; "
        "\xD6" "#214; " "\xF6" "#246; " "\xDC" "#220; " "\xFC" "#252; "
        "\xC4" "#196; " "\xE4" "#228; " "\x26" "#038; " "\xDF" "#223; "
        "\xA0" "nbsp; " "\xA1" "iexcl; " "\xA2" "cent; " "\xA4" "curren; "
        "\xA5" "yen; " "\xA6" "brvbar; " "\xA8" "die; " "\xAA" "ordf; "
        "\xA0" "#160; " "\xA1" "#161; " "\xA2" "#162; " "\xA4" "#164; "
        "\xA5" "#165; " "\xA6" "#166; " "\xA8" "#168; " "\xAA" "#170; ",
    // 32 entries
        "\x22" "quot; " "\xA3" "pound; " "\xA9" "copy; " "\xAE" "reg; "
        "\xB1" "plusmn; " "\x3E" "gt; " "\x3C" "lt; " "\xA7" "sect; "
        "\x22" "#34; " "\xA3" "#163; " "\xA9" "#169; " "\xAE" "#174; "
        "\xB1" "#177; " "\x3E" "#62; " "\x3C" "#60; " "\xA7" "#167; "
        "\xAB" "laquo; " "\xAC" "not; " "\xAD" "shy; " "\xAF" "macr; "
        "\xB0" "deg; " "\xB2" "sup2; " "\xB3" "sup3; " "\xB4" "acute; "
        "\xAB" "#171; " "\xAC" "#172; " "\xAD" "#173; " "\xAF" "#175; "
        "\xB0" "#176; " "\xB2" "#178; " "\xB3" "#179; " "\xB4" "#180; ",
    // 26 entries
        "\xB5" "micro; " "\xB6" "para; " "\xB7" "middot; " "\xB8" "cedil; "
        "\xB9" "sup1; " "\xBA" "ordm; " "\xBB" "raquo; " "\xB5" "#181; "
        "\xB6" "#182; " "\xB7" "#183; " "\xB8" "#184; " "\xB9" "#185; "
        "\xBA" "#186; " "\xBB" "#187; " "\xBC" "frac14; " "\xBD" "frac12; "
        "\xBE" "frac34; " "\xBF" "iquest; " "\xC0" "Agrave; " "\xC1" "Aacute; "
        "\xBC" "#188; " "\xBD" "#189; " "\xBE" "#190; " "\xBF" "#191; "
        "\xC0" "#192; " "\xC1" "#193; ",
    // 29 entries
        "\xC2" "Acirc; " "\xC3" "Atilde; " "\xC5" "Aring; " "\xC6" "AElig; "
        "\xC7" "Ccedil; " "\xC8" "Egrave; " "\xC9" "Eacute; " "\xC2" "#194; "
        "\xC3" "#195; " "\xC5" "#197; " "\xC6" "#198; " "\xC7" "#199; "
        "\xC8" "#200; " "\xC9" "#201; " "\xCA" "Ecirc; " "\xCB" "Euml; "
        "\xCC" "Igrave; " "\xCD" "Iacute; " "\xCE" "Icirc; " "\xCF" "Iuml; "
        "\xD0" "ETH; " "\xD0" "Dstrok; " "\xCA" "#202; " "\xCB" "#203; "
        "\xCC" "#204; " "\xCD" "#205; " "\xCE" "#206; " "\xCF" "#207; "
        "\xD0" "#208; ",
    // 28 entries
        "\xD1" "Ntilde; " "\xD2" "Ograve; " "\xD3" "Oacute; " "\xD4" "Ocirc; "
        "\xD5" "Otilde; " "\xD7" "times; " "\xD8" "Oslash; " "\xD1" "#209; "
        "\xD2" "#210; " "\xD3" "#211; " "\xD4" "#212; " "\xD5" "#213; "
        "\xD7" "#215; " "\xD8" "#216; " "\xD9" "Ugrave; " "\xDA" "Uacute; "
        "\xDB" "Ucirc; " "\xDD" "Yacute; " "\xDE" "THORN; " "\xE0" "agrave; "
        "\xE1" "aacute; " "\xD9" "#217; " "\xDA" "#218; " "\xDB" "#219; "
        "\xDD" "#221; " "\xDE" "#222; " "\xE0" "#224; " "\xE1" "#225; ",
    // 30 entries
        "\xE2" "acirc; " "\xE3" "atilde; " "\xE5" "aring; " "\xE6" "aelig; "
        "\xE7" "ccedil; " "\xE8" "egrave; " "\xE9" "eacute; " "\xE2" "#226; "
        "\xE3" "#227; " "\xE5" "#229; " "\xE6" "#230; " "\xE7" "#231; "
        "\xE8" "#232; " "\xE9" "#233; " "\xEA" "ecirc; " "\xEB" "euml; "
        "\xEC" "igrave; " "\xED" "iacute; " "\xEE" "icirc; " "\xEF" "iuml; "
        "\xF0" "eth; " "\xF1" "ntilde; " "\xEA" "#234; " "\xEB" "#235; "
        "\xEC" "#236; " "\xED" "#237; " "\xEE" "#238; " "\xEF" "#239; "
        "\xF0" "#240; " "\xF1" "#241; ",
    // 28 entries
        "\xF2" "ograve; " "\xF3" "oacute; " "\xF4" "ocirc; " "\xF5" "otilde; "
        "\xF7" "divide; " "\xF8" "oslash; " "\xF9" "ugrave; " "\xF2" "#242; "
        "\xF3" "#243; " "\xF4" "#244; " "\xF5" "#245; " "\xF7" "#247; "
        "\xF8" "#248; " "\xF9" "#249; " "\xFA" "uacute; " "\xFB" "ucirc; "
        "\xFD" "yacute; " "\xFE" "thorn; " "\xFF" "yuml; " "\x22" "#034; "
        "\x3C" "#060; " "\x3E" "#062; " "\xFA" "#250; " "\xFB" "#251; "
        "\xFD" "#253; " "\xFE" "#254; " "\xFF" "#255; " "\x26" "#38;",
};
// clang-format on

static_assert(kCharRefTable[0].size() == 227 && kCharRefTable[1].size() == 218 &&
              kCharRefTable[2].size() == 199 && kCharRefTable[3].size() == 221 &&
              kCharRefTable[4].size() == 220 && kCharRefTable[5].size() == 228 &&
              kCharRefTable[6].size() == 213);

// The byte of the entry whose reference text equals text exactly (e.g. "ouml;" gives 0xF6).
std::optional<std::uint8_t> LookUpCharRef(std::string_view text);

}  // namespace veskor
