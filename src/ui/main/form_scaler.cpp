/*
 * Keeps the form's font in step with the form's size. The scaler belongs to the form and watches
 * its resize events. It sets a copy of the font the form had at construction, scaled by the factor
 * FormScaleFactor gives for the designed and current sizes, but only when that factor differs from
 * the last one applied.
 */
#include "ui/main/form_scaler.h"

#include <algorithm>

#include <QEvent>
#include <QWidget>

#include "ui/common/form_scale.h"

namespace dorvane::ui {

FormScaler::FormScaler(QWidget* form, QSize designSize)
    : QObject(form), form_(form), designSize_(designSize), baseFont_(form->font()) {
    form->installEventFilter(this);
}

double FormScaler::Factor(QSize designSize, QSize size) {
    return FormScaleFactor(designSize.width(), designSize.height(), size.width(), size.height());
}

bool FormScaler::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_ && event->type() == QEvent::Resize) {
        const double factor = Factor(designSize_, form_->size());
        if (factor != applied_) {
            applied_ = factor;
            QFont font = baseFont_;
            // A font set in pixels has no point size, so its pixel size is scaled instead and kept
            // at 1 or more.
            if (baseFont_.pointSizeF() > 0) {
                font.setPointSizeF(baseFont_.pointSizeF() * factor);
            } else {
                font.setPixelSize(std::max(1, static_cast<int>(baseFont_.pixelSize() * factor)));
            }
            form_->setFont(font);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace dorvane::ui
