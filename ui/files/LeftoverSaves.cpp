// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/LeftoverSaves.h"

#include "core/files/PlatformError.h"
#include "core/files/SaveRecovery.h"
#include "ui/widgets/MessageBoxes.h"

#include <vector>

namespace {

// The caller's list is complete before the first question, and an empty list asks nothing. いいえ
// moves on to the next save.
void Offer(const std::vector<LeftoverSave>& saves, QWidget* parent) {
    for (const LeftoverSave& save : saves) {
        // Worded as the failed save's own error names the copy.
        const Bytes question = save.target.DisplayText() + " への保存が途中で終わっています。"_sj +
                               "元のﾌｧｲﾙの内容は "_sj + save.copy.DisplayText() +
                               " に残してあります。元に戻しますか"_sj;
        if (!ConfirmBox(question, parent))
            continue;
        // PutBack runs in a Guarded call of its own, one for each save agreed to, with `parent`
        // passed along as for the question.
        Guarded(parent, [&] { PutBack(save); });
    }
}

} // namespace

void OfferLeftoverSaves(QWidget* parent) {
    Offer(LeftoverSaves(), parent);
}

void OfferLeftoverSavesOf(const FilePath& file, QWidget* parent) {
    Offer(LeftoverSavesOf(file), parent);
}
