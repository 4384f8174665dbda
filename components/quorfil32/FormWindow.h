#pragma once
// The window of an open form: shows its current page at 15 twips a pixel, edits text fields in
// place and toggles checks by click or Space.

#include "components/quorfil32/FormSession.h"

#include <QScrollArea>
#include <optional>

class QLineEdit;

namespace quorfil {

class PageCanvas;

class FormWindow : public QScrollArea {
    Q_OBJECT
public:
    FormWindow(FormSession& session, QWidget* parent);

    int currentPage() const { return page_; }  // 1-based; 0 while the form has no page
    // Shows a page (1-based); pages outside the form are ignored.
    void gotoPage(int page);
    // Shows the first page of a newly opened form.
    void showOpenedForm();
    // Stores the value being typed into its field.
    void commitTyping();
    // Shows the form's values again after they changed beneath the window (undo, clear).
    void refreshValues();
    void cut();
    void copy();
    void paste();
    // Fits the window to its parent.
    void fitToParent();
    // Gives the form the keyboard.
    void activate();
    // The page at its size with the window's frame: what shows a page whole.
    QSize sizeHint() const override;

    // For tests: the field or check that has the keyboard, and the field editor.
    std::optional<ItemRef> focusedItem() const { return focused_; }
    QLineEdit* editor() const { return editor_; }
    PageCanvas* canvas() const { return canvas_; }

private:
    friend class PageCanvas;
    void focusItem(std::optional<ItemRef> item);
    void moveFocus(int step);
    void clicked(const QPoint& pixel);
    void toggleFocusedCheck();
    bool editing() const;

    FormSession& session_;
    PageCanvas* canvas_;
    QLineEdit* editor_;
    int page_ = 0;
    std::optional<ItemRef> focused_;
};

// The page itself, painted by the form's painting routine.
class PageCanvas : public QWidget {
    Q_OBJECT
public:
    PageCanvas(FormWindow& window, const FormSession& session);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FormWindow& window_;
    const FormSession& session_;
};

}  // namespace quorfil
