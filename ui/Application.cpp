// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Application.h"

// One application object for the whole run, made on first use so that it exists before the
// first window and outlives them all.
TApplication& Application() {
    static TApplication application;
    return application;
}
