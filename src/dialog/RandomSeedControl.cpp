/*
 * Pairs a button that draws a seed with a field for typing one. The button reports its seed at
 * once, while typed text is examined only when the field loses the focus, which the event filter
 * notices. Both ways emit ValueChanged before AddUndoStep, so the new value is announced before
 * the step that closes it. SetValueWithKey only rewrites the text and emits neither.
 */
#include "dialog/RandomSeedControl.h"

#include <QEvent>
#include <QIntValidator>

#include "framework/GeneralFilter.h"

namespace {

constexpr int kSmallestTypedSeed = 1;
constexpr int kLargestTypedSeed = 9999;

}  // namespace

RandomSeedControl::RandomSeedControl(int key)
    : key(key),
      button(new QPushButton(tr("Random Seed"), this)),
      seedField(new QLineEdit(this)),
      layout(new QHBoxLayout(this)) {
    random.SeedFromTime();
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    setToolTip(tr("Controls the random aspect of the filter"));
    seedField->setReadOnly(false);
    seedField->setValidator(new QIntValidator(kSmallestTypedSeed, kLargestTypedSeed, seedField));
    seedField->setMaxLength(4);
    seedField->installEventFilter(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addWidget(seedField);
    layout->addStretch();
    connect(button, &QPushButton::clicked, this, &RandomSeedControl::OnButtonPressed);
}

void RandomSeedControl::SetValueWithKey(int k, QVariant value) {
    if (k != key) return;
    seedField->setText(QStringLiteral("%1").arg(value.toInt()));
}

void RandomSeedControl::OnButtonPressed() {
    int const seed = random.Random(lowerBound, upperBound);
    seedField->setText(QString::number(seed));
    emit ValueChanged(key, seed);
    emit AddUndoStep();
}

bool RandomSeedControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == seedField && event->type() == QEvent::FocusOut) OnValueChanged();
    // Returning false passes the event on, so the field still does its own focus handling.
    return false;
}

void RandomSeedControl::OnValueChanged() {
    int const typed = seedField->text().toInt();
    // Text that is no number, including an emptied field, reads as 0 and so lands here.
    if (typed < kSmallestTypedSeed) {
        seedField->setText(QString::number(kSmallestTypedSeed));
        return;
    }
    if (typed > kLargestTypedSeed) {
        seedField->setText(QString::number(kLargestTypedSeed));
        return;
    }
    // Leaving the field with the stored seed unchanged must not add an undo step.
    if (pGenFilter) {
        auto const& stored = pGenFilter->currentParameters.map;
        auto const found = stored.constFind(key);
        if (found != stored.constEnd() && found->toInt() == typed) return;
    }
    emit ValueChanged(key, typed);
    emit AddUndoStep();
}
