/*
 * Builds the parts shared by the ask forms: a fixed-size frame of one width and a given height,
 * plus labels and buttons placed by twips. Each control is made a child of the form, so the form
 * owns and deletes it.
 */
#include "script_engine/AskFormLayout.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int ClientWidthTwips = 4680;
constexpr int ButtonWidthTwips = 1215;
constexpr int ButtonHeightTwips = 375;
}  // namespace

void setAskFormFrame(QDialog& form, const QString& caption, int clientHeightTwips)
{
    form.setWindowTitle(caption);
    // CustomizeWindowHint together with the title and close hints leaves a title bar with only a
    // close button.
    form.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                        | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The 4680-twip width gives 312 pixels at 15 twips a pixel; fixing the size keeps the form
    // from being resized.
    form.setFixedSize(ui::twipsToPixels(ClientWidthTwips), ui::twipsToPixels(clientHeightTwips));
}

QLabel* makeAskLabel(QDialog& form, const QString& name, int left, int top, int width, int height)
{
    auto* label = new QLabel(&form);
    label->setObjectName(name);
    // Plain text keeps markup in a script's prompt from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::setGeometryTwips(*label, left, top, width, height);
    return label;
}

QPushButton* makeAskButton(QDialog& form, const QString& name, const QString& caption, int left, int top)
{
    auto* button = new QPushButton(caption, &form);
    button->setObjectName(name);
    ui::setGeometryTwips(*button, left, top, ButtonWidthTwips, ButtonHeightTwips);
    return button;
}
