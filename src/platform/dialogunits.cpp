/*
 * Converts layouts given in dialog units into pixels of the dialog's font, then grows text
 * controls to their size hints. dialogBaseUnits measures the font, and inDialogUnits scales each
 * coordinate by a quarter of x or an eighth of y. fitTextControls works only on the dialog's
 * direct children that are not windows. It computes every shift from the geometries as they were
 * first placed, before it moves any widget.
 */
#include "platform/dialogunits.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace scrivlet {

namespace {

// The product is taken in long long so it cannot overflow int. Halves round away from zero: 10
// units at base 7 over 4 gives (70+2)/4 = 18, and -10 gives -18.
int scaled(int units, int base, int divisor)
{
    // Rounded to nearest, as a multiply-then-divide with rounding does.
    const long long product = static_cast<long long>(units) * base;
    return int(product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor));
}

bool isTextControl(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget);
}

struct Placed {
    QWidget* widget;
    QRect before; // as placed from dialog units
    int growWidth;
    int growHeight;
};

bool rowsOverlap(const QRect& a, const QRect& b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }

} // namespace

DialogBaseUnits dialogBaseUnits(const QWidget& dialog)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics metrics(dialog.font());
    // Adding 26 rounds the 52-letter width to nearest: a width of 330 gives 356/52 = 6.
    return {(metrics.horizontalAdvance(letters) + 26) / 52, metrics.height()};
}

QRect inDialogUnits(const QWidget& dialog, int left, int top, int width, int height)
{
    const DialogBaseUnits base = dialogBaseUnits(dialog);
    return QRect(scaled(left, base.x, 4), scaled(top, base.y, 8), scaled(width, base.x, 4), scaled(height, base.y, 8));
}

void fitTextControls(QWidget& dialog)
{
    std::vector<Placed> controls;
    QRect contentsBefore;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        // Every child counts towards the old extent, text control or not.
        contentsBefore |= child->geometry();
        if (!isTextControl(child))
            continue;
        const QSize hint = child->sizeHint();
        const QRect at = child->geometry();
        // Growth is never negative, so a control already larger than its hint keeps its size.
        controls.push_back({child, at, std::max(0, hint.width() - at.width()), std::max(0, hint.height() - at.height())});
    }
    QList<QWidget*> all;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            all << child;

    // Each control moves right by what the controls before it in its row grew, and down by the
    // largest growth of each row edge above it.
    std::map<QWidget*, QPoint> shift;
    std::map<int, int> rowEdgeGrowth; // a row's bottom edge (as placed) -> most any control there grew
    for (const Placed& c : controls)
        if (c.growHeight > 0) {
            // Controls that share a bottom edge count once, with the largest growth among them.
            int& growth = rowEdgeGrowth[c.before.bottom()];
            growth = std::max(growth, c.growHeight);
        }
    for (QWidget* w : all) {
        const QRect at = w->geometry();
        QPoint by;
        // A widget moves right by the summed widening of every grown control lying wholly to its
        // left with an overlapping vertical range. Labels that grew 5 and 8 push a button after
        // them 13 pixels.
        for (const Placed& c : controls)
            if (c.widget != w && c.growWidth > 0 && c.before.right() < at.left() && rowsOverlap(c.before, at))
                by.rx() += c.growWidth;
        // Each distinct edge above the widget's top adds its growth: rows above that grew 4 and 6
        // move it down 10.
        for (const auto& [edge, growth] : rowEdgeGrowth)
            if (edge < at.top())
                by.ry() += growth;
        shift[w] = by;
    }
    QRect contentsAfter;
    for (QWidget* w : all) {
        // Shifts are applied only now, so the loop above measured every widget at its original
        // place.
        QRect at = w->geometry().translated(shift[w]);
        for (const Placed& c : controls)
            if (c.widget == w)
                at.setSize(at.size() + QSize(c.growWidth, c.growHeight));
        w->setGeometry(at);
        contentsAfter |= at;
    }

    // Only growth past the old right and bottom extents enlarges the dialog; it never shrinks.
    const QSize grown(std::max(0, contentsAfter.right() - contentsBefore.right()),
                      std::max(0, contentsAfter.bottom() - contentsBefore.bottom()));
    if (grown.width() > 0 || grown.height() > 0) {
        const QSize size = dialog.size() + grown;
        // Equal minimum and maximum mark a fixed-size dialog, which must stay fixed; a plain
        // resize would be held back by the maximum.
        if (dialog.minimumSize() == dialog.maximumSize())
            dialog.setFixedSize(size);
        else
            dialog.resize(size);
    }
}

} // namespace scrivlet
