#include "app/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// What the pass itself set, so that it can tell its own names from a window's and bring them up
// to date.
const char PassName[] = "pixlorn.accessibility.name";
const char PassDescription[] = "pixlorn.accessibility.description";

// Text as a screen reader should get it: plain, on one line, without surrounding spaces.
QString plain(const QString &text)
{
    if (Qt::mightBeRichText(text))
        return QTextDocumentFragment::fromHtml(text).toPlainText().simplified();
    return text.simplified();
}

// A caption without the '&' that marks its shortcut letter ("&&" stands for one '&').
QString withoutMnemonic(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            out.append(caption.at(i));
        else if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
            out.append(caption.at(++i));
    }
    return out;
}

QString labelText(const QLabel *label)
{
    return plain(withoutMnemonic(label->text()));
}

// The words a control shows on itself, for the controls that show any.
QString captionOf(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return plain(withoutMnemonic(b->text()));
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return plain(withoutMnemonic(g->title()));
    if (auto *l = qobject_cast<const QLabel *>(w))
        return labelText(l);
    return QString();
}

// A control that holds a value or a view rather than showing a caption: a text or number field,
// a combo box, a slider, a list or any other scroll area.
bool isField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
           qobject_cast<const QAbstractScrollArea *>(w);
}

// A control the user reaches: one that takes focus, a control that is clicked or dragged, or
// anything with a hint (a colour swatch that is clicked, say). A scroll bar belongs to its
// scroll area and is not named on its own.
bool isReachable(const QWidget *w)
{
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    return w->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton *>(w) ||
           isField(w) || !w->toolTip().isEmpty();
}

// The label whose buddy w is, anywhere in w's window.
QString buddyLabelOf(const QWidget *w)
{
    const QWidget *window = w->window();
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (const QLabel *label : labels)
        if (label->buddy() == w)
            return labelText(label);
    return QString();
}

// The layouts from root down to the one holding w, each with the index of the item that leads
// to w; empty when w is not in root.
using LayoutPath = QList<QPair<QLayout *, int>>;

bool findInLayout(QLayout *root, const QWidget *w, LayoutPath *path)
{
    if (!root)
        return false;
    for (int i = 0; i < root->count(); ++i) {
        QLayoutItem *item = root->itemAt(i);
        QLayout *inner = item->layout();
        if (item->widget() == w || (inner && findInLayout(inner, w, path))) {
            path->prepend({root, i});
            return true;
        }
    }
    return false;
}

// The label in item, unless it is some other control's buddy (then it names that control).
QLabel *freeLabel(const QLayoutItem *item, const QWidget *w)
{
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label && (!label->buddy() || label->buddy() == w) ? label : nullptr;
}

// The label a field sits next to: in a form its row's label, in a grid the cell to its left or
// else the one above it, in a row or column of controls the label just before it (spacing
// skipped; a field that starts a row nested in another layout looks before that row); nullptr
// when there is none or it has no words.
QLabel *neighbourLabelOf(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    LayoutPath path;
    if (!parent || !findInLayout(parent->layout(), w, &path))
        return nullptr;
    QLabel *label = nullptr;
    for (auto level = path.crbegin(); level != path.crend() && !label; ++level) {
        QLayout *layout = level->first;
        const int index = level->second;
        if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(index, &row, &role);
            if (role == QFormLayout::FieldRole)
                label = freeLabel(form->itemAt(row, QFormLayout::LabelRole), w);
            break;
        }
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            if (column > 0)
                label = freeLabel(grid->itemAtPosition(row, column - 1), w);
            if (!label && row > 0)
                label = freeLabel(grid->itemAtPosition(row - 1, column), w);
            break;
        }
        auto *box = qobject_cast<QBoxLayout *>(layout);
        if (!box)
            break;
        const bool forward = box->direction() == QBoxLayout::LeftToRight ||
                             box->direction() == QBoxLayout::TopToBottom;
        bool first = true;
        for (int i = forward ? index - 1 : index + 1; i >= 0 && i < box->count();
             i += forward ? -1 : 1) {
            QLayoutItem *item = box->itemAt(i);
            if (item->spacerItem())
                continue;
            label = freeLabel(item, w);
            first = false;
            break;
        }
        if (!first)
            break;
    }
    return label && Accessibility::hasWords(labelText(label)) ? label : nullptr;
}

QString neighbourLabelText(const QWidget *w)
{
    const QLabel *label = neighbourLabelOf(w);
    return label ? labelText(label) : QString();
}

QString placeholderOf(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return plain(e->placeholderText());
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return plain(c->placeholderText());
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return plain(t->placeholderText());
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return plain(t->placeholderText());
    return QString();
}

// The spin box or combo box that w is a part of (its line edit, its list), or nullptr.
const QWidget *ownerOf(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p))
            return p;
    return nullptr;
}

QString groupTitleOf(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto *g = qobject_cast<const QGroupBox *>(p)) {
            const QString title = plain(withoutMnemonic(g->title()));
            if (Accessibility::hasWords(title))
                return title;
        }
    return QString();
}

void describeControl(QWidget *w);

// Brings the pass's names up to date when a window shows and when a hint changes.
class Watcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && w->isWindow())
            Accessibility::describeWindow(w);
        else if (event->type() == QEvent::ToolTipChange && !w->isWindow())
            describeControl(w);
        return false;
    }
};

Watcher *watcher()
{
    static QPointer<Watcher> instance;
    if (!instance)
        instance = new Watcher(qApp);
    return instance;
}

// Sets what the pass owns: the property's value when the control's current one is empty or
// the pass's own earlier choice; a value the window set is left alone.
template <typename Get, typename Set>
void takeOver(QWidget *w, const char *mark, const QString &wanted, Get get, Set set)
{
    const QString current = get();
    const QString earlier = w->property(mark).toString();
    if (!current.isEmpty() && current != earlier)
        return;
    if (current != wanted)
        set(wanted);
    w->setProperty(mark, wanted.isEmpty() ? QVariant() : QVariant(wanted));
}

void describeControl(QWidget *w)
{
    if (w->isWindow() || !isReachable(w))
        return;
    // The label beside a field becomes its buddy: Qt reports the pair as "labelled by", which is
    // how a screen reader on Linux names a combo box. A label with a shortcut mark is left alone,
    // as a buddy would change what it shows.
    if (isField(w) && buddyLabelOf(w).isEmpty()) {
        QLabel *label = neighbourLabelOf(w);
        if (label && !label->text().contains(QLatin1Char('&')))
            label->setBuddy(w);
    }
    // A caption with words is what Qt names the control by already, and stays right when the
    // caption changes; anything else gets a name of its own.
    const QString wantedName =
        Accessibility::hasWords(captionOf(w)) ? QString() : Accessibility::nameFor(w);
    takeOver(
        w, PassName, wantedName, [w] { return w->accessibleName(); },
        [w](const QString &name) { w->setAccessibleName(name); });
    const QString hint = plain(w->toolTip());
    takeOver(
        w, PassDescription, hint, [w] { return w->accessibleDescription(); },
        [w](const QString &text) { w->setAccessibleDescription(text); });
    w->installEventFilter(watcher());
    // A combo box makes its list only when first asked for it, by a screen reader too; it is
    // made now so that it can be named with its combo box.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        describeControl(combo->view());
}

} // namespace

namespace Accessibility {

bool hasWords(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

QString nameFor(const QWidget *control)
{
    const QString caption = captionOf(control);
    if (hasWords(caption))
        return caption;
    if (const QWidget *owner = ownerOf(control)) {
        const QString name = plain(owner->accessibleName());
        return hasWords(name) ? name : nameFor(owner);
    }
    const bool field = isField(control);
    QStringList candidates{buddyLabelOf(control)};
    if (field)
        candidates << neighbourLabelText(control);
    candidates << plain(control->toolTip());
    if (field)
        candidates << placeholderOf(control);
    candidates << groupTitleOf(control);
    for (const QString &name : candidates)
        if (hasWords(name))
            return name;
    return QString();
}

void describeWindow(QWidget *window)
{
    if (!window)
        return;
    window->installEventFilter(watcher());
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->isWindow())
            w->installEventFilter(watcher());
        else
            describeControl(w);
    }
}

} // namespace Accessibility
