// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/Text.h"

#include "core/text/Cp932.h"

#include <cassert>

Bytes operator""_sj(const char* utf8, std::size_t length) {
    const std::string_view text(utf8, length);
    if (auto bytes = cp932::fromUtf8(text))
        return std::move(*bytes);
    assert(!"a program text has a character without a CP932 code");
    // Release builds keep what is surely right, the ASCII part, rather than guess a character.
    Bytes ascii;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x80)
            ascii.push_back(c);
    }
    return ascii;
}

Bytes WithFullStop(const Bytes& message) {
    if (message.empty())
        return message;
    // Walk from the start: only there is it certain which bytes are lead bytes.
    std::size_t last = 0;
    for (std::size_t i = 0; i < message.size(); i += cp932::charLength(message, i))
        last = i;
    if (static_cast<unsigned char>(message[last]) > static_cast<unsigned char>('.'))
        return message + '.';
    return message;
}
