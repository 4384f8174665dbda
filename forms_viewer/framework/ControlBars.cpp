/*
 * Builds command actions whose prompts come from the program's strings, and keeps their enabled
 * and checked states in step with a command target by asking that target's update handlers through
 * a CCmdUI. CToolBar turns a button list into such actions on a QToolBar, routes each click to its
 * owner and then refreshes every button; with no owner set, clicks route nowhere. COleResizeBar
 * puts a size grip in a parent's corner, and COleDropTarget only switches drops on for a window.
 */
#include "forms_viewer/framework/ControlBars.h"

#include "forms_viewer/framework/CCmdTarget.h"
#include "forms_viewer/framework/CWinApp.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QMainWindow>
#include <QSizeGrip>

QAction* commandAction(const QString& text, unsigned id, QObject* parent, std::function<void(unsigned)> run)
{
    auto* action = new QAction(text, parent);
    action->setData(id);
    // With no application the prompt is empty, so both tips stay empty.
    const QString prompt = AfxGetApp() ? AfxGetApp()->LoadString(id) : QString();
    // The prompt's first line is the status tip and its second line, when there is one, the
    // tooltip.
    action->setStatusTip(prompt.section(u'\n', 0, 0));
    if (!prompt.section(u'\n', 1, 1).isEmpty())
        action->setToolTip(prompt.section(u'\n', 1, 1));
    QObject::connect(action, &QAction::triggered, parent, [run = std::move(run), id] { run(id); });
    return action;
}

void updateAction(QAction& action, CCmdTarget& target)
{
    const unsigned id = action.data().toUInt();
    CCmdUI update(id);
    // An action with no handler for its number stays disabled, whatever the CCmdUI would say.
    action.setEnabled(target.OnCmdMsg(id, &update) && update.IsEnabled());
    // A negative check means no check was set, so the action is not checkable; only 1 shows as
    // checked.
    action.setCheckable(update.GetCheck() >= 0);
    action.setChecked(update.GetCheck() == 1);
}

void updateActions(const QList<QAction*>& actions, CCmdTarget& target)
{
    for (QAction* action : actions) {
        if (!action->isSeparator() && !action->menu())
            updateAction(*action, target);
    }
}

void OnBarCheck(QWidget* bar)
{
    // Flips the bar: hidden becomes shown, shown becomes hidden.
    if (bar)
        bar->setVisible(bar->isHidden());
}

void OnUpdateControlBarMenu(QWidget* bar, CCmdUI& update)
{
    update.Enable(bar != nullptr);
    update.SetCheck(bar && !bar->isHidden());
}

CToolBar::~CToolBar()
{
    // The QPointer is null once the parent has destroyed the bar, so only a bar still alive is
    // deleted here.
    delete m_pBar;
}

bool CToolBar::CreateEx(QMainWindow* parent)
{
    if (!parent)
        return false;
    m_pBar = new QToolBar(parent);
    m_pBar->setObjectName(QStringLiteral("toolbar"));
    // Whose bar it is, wherever it sits.
    m_pBar->setProperty("owner", QVariant::fromValue(dynamic_cast<QObject*>(m_pOwner)));
    return true;
}

bool CToolBar::LoadToolBar(const std::vector<ToolButton>& buttons, const QString& image)
{
    if (!m_pBar)
        return false;
    const QPixmap images(image);
    m_pBar->setIconSize(QSize(16, 15));
    // Counts only buttons that got an image, so separators take no slice: buttons A, separator, B
    // take pixels 0–15 and 16–31.
    int index = 0;
    for (const ToolButton& button : buttons) {
        if (button.text.isEmpty()) {
            m_pBar->addSeparator();
            continue;
        }
        QAction* action = commandAction(button.text, button.id, m_pBar, [this](unsigned command) {
            if (m_pOwner)
                RouteCommand(*m_pOwner, command);
            // A command may change what is enabled, so every button is refreshed after it.
            OnUpdateCmdUI();
        });
        if (!images.isNull())
            action->setIcon(QIcon(images.copy(16 * index++, 0, 16, 15)));
        m_pBar->addAction(action);
    }
    // The buttons stay, without icons, when the image cannot be read; only the result reports it.
    return !images.isNull();
}

void CToolBar::EnableDocking(QMainWindow* frame)
{
    if (!m_pBar || !frame)
        return;
    m_pBar->setAllowedAreas(Qt::AllToolBarAreas);
    frame->addToolBar(Qt::TopToolBarArea, m_pBar);
}

void CToolBar::OnUpdateCmdUI()
{
    if (m_pBar && m_pOwner)
        updateActions(m_pBar->actions(), *m_pOwner);
}

COleResizeBar::~COleResizeBar()
{
    delete m_pGrip;
}

bool COleResizeBar::Create(QWidget* parent)
{
    if (!parent)
        return false;
    m_pGrip = new QSizeGrip(parent);
    m_pGrip->setObjectName(QStringLiteral("resizeBar"));
    // Below the frame's contents, in its corner.
    if (auto* grid = qobject_cast<QGridLayout*>(parent->layout()))
        grid->addWidget(m_pGrip, 1, 0, Qt::AlignRight | Qt::AlignBottom);
    return true;
}

bool COleDropTarget::Register(QWidget* window)
{
    if (!window)
        return false;
    window->setAcceptDrops(true);
    return true;
}
