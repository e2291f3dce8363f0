// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the platform stand-ins raise when a file, a device or a player fails. The message is
// the program's own text in CP932 bytes; the handler's guard shows it in the error box.

#include "core/text/Text.h"

#include <exception>

class PlatformError : public std::exception {
public:
    explicit PlatformError(Bytes message) : message_(std::move(message)) {}
    const Bytes& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Bytes message_;
};
