/*
 * Shows one page of the session's form in a scroll area, drawn by a PageCanvas at screen scale. A
 * single frameless QLineEdit is laid over the focused text field. Its text reaches the session
 * only through commitTyping, on editingFinished and before focus moves or changes. The window
 * keeps the focused item and the current page (1-based, 0 when the form has no pages). The canvas
 * hands clicks, Space, Tab and Backtab back to the window, and paints from the session and the
 * window's current page and focus.
 */
#include "components/quorfil32/FormWindow.h"

#include "components/quorfil32/FormPainter.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

namespace quorfil {

namespace {
// Pixels per twip on the screen, the inverse of ui::TwipsPerPixel.
constexpr double ScreenScale = 1.0 / ui::TwipsPerPixel;

bool isInput(const Item& item) { return item.kind == ItemKind::Text || item.kind == ItemKind::Check; }
}  // namespace

FormWindow::FormWindow(FormSession& session, QWidget* parent)
    : QScrollArea(parent), session_(session), canvas_(new PageCanvas(*this, session)), editor_(new QLineEdit(canvas_))
{
    setWidget(canvas_);
    setWidgetResizable(false);
    setFocusProxy(canvas_);
    editor_->setFrame(false);
    editor_->hide();
    // The canvas filters the editor's keys so that Tab leaves the editor for the next field.
    editor_->installEventFilter(canvas_);
    connect(editor_, &QLineEdit::editingFinished, this, &FormWindow::commitTyping);
    canvas_->resize(ui::twipsToPixels(session.form().width), ui::twipsToPixels(session.form().height));
}

bool FormWindow::editing() const
{
    return focused_ && session_.item(*focused_).kind == ItemKind::Text;
}

void FormWindow::commitTyping()
{
    if (editing())
        session_.setValue(*focused_, editor_->text());
}

void FormWindow::focusItem(std::optional<ItemRef> item)
{
    // Typing is committed first, so it lands in the field that had focus, not in the new one.
    commitTyping();
    focused_ = item;
    if (editing()) {
        const Item& field = session_.item(*focused_);
        editor_->setFont(formFont(false, ScreenScale));
        editor_->setGeometry(toDevice(field.rect, ScreenScale).toRect());
        editor_->setMaxLength(field.max);
        editor_->setText(field.text);
        editor_->show();
        editor_->setFocus();
        ensureWidgetVisible(editor_);
    } else {
        editor_->hide();
        canvas_->setFocus();
    }
    canvas_->update();
}

void FormWindow::refreshValues()
{
    if (editing())
        editor_->setText(session_.item(*focused_).text);
    canvas_->update();
}

void FormWindow::gotoPage(int page)
{
    // A page outside 1 to the page count is ignored, and so is the current page, so focus is not
    // dropped for nothing.
    if (page < 1 || page > int(session_.form().pages.size()) || page == page_)
        return;
    focusItem(std::nullopt);
    page_ = page;
    verticalScrollBar()->setValue(0);
    canvas_->update();
}

void FormWindow::showOpenedForm()
{
    // Focus is dropped without commitTyping: after a new form is opened, the old reference could
    // point at an item that no longer exists.
    focused_.reset();
    editor_->hide();
    page_ = session_.form().pages.empty() ? 0 : 1;
    canvas_->resize(ui::twipsToPixels(session_.form().width), ui::twipsToPixels(session_.form().height));
    verticalScrollBar()->setValue(0);
    canvas_->update();
}

QSize FormWindow::sizeHint() const
{
    return canvas_->size() + QSize(2 * frameWidth(), 2 * frameWidth());
}

void FormWindow::moveFocus(int step)
{
    if (page_ < 1)
        return;
    const std::vector<Item>& items = session_.form().pages[std::size_t(page_ - 1)].items;
    const int count = int(items.size());
    // With no focus, a forward step starts before item 0 and a backward step after the last item.
    // Adding count keeps the modulo non-negative: with 5 items, index 0 and step -1 gives 4.
    int index = focused_ ? focused_->index : (step > 0 ? -1 : count);
    // At most one full round, so a page without fields or checks leaves the focus as it was.
    for (int tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (isInput(items[std::size_t(index)])) {
            focusItem(ItemRef{page_ - 1, index});
            return;
        }
    }
}

void FormWindow::clicked(const QPoint& pixel)
{
    if (page_ < 1)
        return;
    const std::vector<Item>& items = session_.form().pages[std::size_t(page_ - 1)].items;
    // The item drawn last lies on top.
    for (int index = int(items.size()) - 1; index >= 0; --index) {
        const Item& item = items[std::size_t(index)];
        if (isInput(item) && toDevice(item.rect, ScreenScale).contains(pixel)) {
            focusItem(ItemRef{page_ - 1, index});
            // A click on a check both focuses it and flips it.
            if (item.kind == ItemKind::Check)
                toggleFocusedCheck();
            return;
        }
    }
    // A click on no input drops focus, which also commits any typing.
    focusItem(std::nullopt);
}

void FormWindow::toggleFocusedCheck()
{
    if (!focused_ || session_.item(*focused_).kind != ItemKind::Check)
        return;
    session_.setChecked(*focused_, !session_.item(*focused_).checked);
    canvas_->update();
}

void FormWindow::cut()
{
    if (!editing())
        return;
    // The cut text leaves the field value at once, as one edit, not only when editing finishes.
    editor_->cut();
    commitTyping();
}

void FormWindow::copy()
{
    if (editing())
        editor_->copy();
}

void FormWindow::paste()
{
    if (!editing())
        return;
    editor_->paste();
    commitTyping();
}

void FormWindow::fitToParent()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

void FormWindow::activate()
{
    if (editing())
        editor_->setFocus();
    else
        canvas_->setFocus();
}

PageCanvas::PageCanvas(FormWindow& window, const FormSession& session) : window_(window), session_(session)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintPage fills the whole page white, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The window's 1-based page becomes paintPage's 0-based index. Page 0 becomes -1 and draws
    // blank paper.
    paintPage(painter, session_.form(), window_.currentPage() - 1, ScreenScale, Surface::Screen);
    const std::optional<ItemRef> focused = window_.focusedItem();
    // Only a focused check gets a dotted focus frame; a focused text field shows the editor
    // instead.
    if (focused && session_.item(*focused).kind == ItemKind::Check && hasFocus()) {
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter.drawRect(toDevice(session_.item(*focused).rect, ScreenScale).adjusted(-2, -2, 2, 2));
    }
}

void PageCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        window_.clicked(event->position().toPoint());
}

void PageCanvas::keyPressEvent(QKeyEvent* event)
{
    // Only Space without modifiers toggles; every other key goes on to QWidget.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier)
        window_.toggleFocusedCheck();
    else
        QWidget::keyPressEvent(event);
}

// Tab and Backtab walk the page's fields and checks in their order, also from the field editor.
bool PageCanvas::focusNextPrevChild(bool next)
{
    // Returning true keeps Qt from moving focus to another widget.
    window_.moveFocus(next ? 1 : -1);
    return true;
}

bool PageCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.editor() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tab and Backtab in the editor would otherwise go to Qt's widget focus chain. moveFocus
        // commits the typing through focusItem and moves to the next input.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            window_.moveFocus(key == Qt::Key_Tab ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorfil
