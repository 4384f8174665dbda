#pragma once
// A viewer program in a test: its own registry and folders, the program object started
// without a file, and the dialogs answered in order by the test.

#include "forms_viewer/CZoViewerSvrApp.h"
#include "forms_viewer/CZoViewerSvrDoc.h"
#include "forms_viewer/CZoViewerSvrView.h"
#include "forms_viewer/framework/CMultiDocTemplate.h"
#include "forms_viewer/framework/Frames.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// The test's own runtime folder, where the viewer's instance lock and socket live.
inline QString usePrivateRuntimeFolder(const testing_support::TestEnvironment& env)
{
    const QString folder = env.root() + "/run";
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    return folder;
}

class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePrivateRuntimeFolder(env_);
        ui::installTestAnswerer([this](const ui::DialogEvent& event) {
            if (event.kind == ui::DialogEvent::Kind::Form && !qobject_cast<QFileDialog*>(event.form)) {
                if (!formAnswers_.empty()) {
                    const std::function<void(QDialog&)> answer = formAnswers_.front();
                    formAnswers_.pop_front();
                    answer(*event.form);
                }
                return ui::Button::None;
            }
            if (event.kind == ui::DialogEvent::Kind::Form) {
                auto* dialog = qobject_cast<QFileDialog*>(event.form);
                proposals_.append(dialog ? dialog->selectedFiles().value(0) : QString());
                if (!fileAnswers_.empty()) {
                    const QString answer = fileAnswers_.front();
                    fileAnswers_.pop_front();
                    if (dialog && !answer.isEmpty()) {
                        dialog->selectFile(answer);
                        event.form->accept();  // QFileDialog::accept, through QDialog
                    }
                }
                return ui::Button::None;
            }
            if (boxAnswers_.empty())
                return ui::Button::None;
            const ui::Button answer = boxAnswers_.front();
            boxAnswers_.pop_front();
            return answer;
        });
        ASSERT_TRUE(app_.InitInstance());
    }
    void TearDown() override
    {
        app_.ExitInstance();
        ui::removeTestAnswerer();
    }

    CZoViewerSvrDoc* open(const QString& path) { return static_cast<CZoViewerSvrDoc*>(app_.OpenDocumentFile(path)); }
    static CZoViewerSvrView* viewOf(CDocument* document)
    {
        return static_cast<CZoViewerSvrView*>(document->GetViews().front());
    }
    CMultiDocTemplate& docTemplate() { return *app_.GetDocTemplates().front(); }
    // The next message boxes' answers; the next file dialogs' answers (a path to choose, or
    // empty to cancel).
    void answerBoxes(std::initializer_list<ui::Button> answers) { boxAnswers_.insert(boxAnswers_.end(), answers); }
    void answerFiles(std::initializer_list<QString> answers) { fileAnswers_.insert(fileAnswers_.end(), answers); }
    // The next other forms' answers: each acts on its form (a form left open is cancelled).
    void answerForms(std::initializer_list<std::function<void(QDialog&)>> answers)
    {
        formAnswers_.insert(formAnswers_.end(), answers);
    }
    // The names each file dialog proposed.
    QStringList proposals() const { return proposals_; }

    testing_support::TestEnvironment env_;
    CZoViewerSvrApp app_{QStringList()};

private:
    std::deque<ui::Button> boxAnswers_;
    std::deque<QString> fileAnswers_;
    std::deque<std::function<void(QDialog&)>> formAnswers_;
    QStringList proposals_;
};
