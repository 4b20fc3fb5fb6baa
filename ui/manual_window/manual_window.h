// The lab manual's window: the contents on the left, the text on the right with a find bar below
// (Ctrl+F, F3). Its links move within the text, and its task links set the bench up for the
// session's variant, asking for the variant first when the session has none.
#pragma once

#include "analysis/task_links.h"
#include "ui_manual_window.h"

#include <QAction>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class ManualWindow : public QWidget {
    Q_OBJECT
public:
    // What the manual's task links reach in the session.
    struct Session {
        std::function<std::optional<int>()> variant; // the session's variant number, if any
        std::function<void(int)> setVariant;
        std::function<void(const detector::analysis::TaskSettings&)> apply; // sets the bench up for a task
    };

    explicit ManualWindow(Session session, QWidget* parent = nullptr);

    Ui::ManualWindow& form() { return ui; }

    // Shows the window no larger than the screen's available area, or brings it to the front
    // when it is open already.
    void open();
    // Follows a link of the text: a section of the manual ("#name") or a task ("action:name").
    // Throws a message for the user for a link that leads nowhere.
    void followLink(const QUrl& link);
    // Shows the section of that anchor at the top of the text and marks it in the contents.
    void showSection(const QString& anchor);
    // Finds the find bar's text after the cursor (or before it), going round the text once;
    // says in the bar when there is none.
    bool findText(bool backwards = false);

private:
    void connectHandlers();
    void fillContents();
    void fitToScreen();
    void runTask(const QString& name);
    void contentsClicked();
    void focusFindBar();
    void findNextText() { findText(false); }
    void findPreviousText() { findText(true); }

    Ui::ManualWindow ui;
    Session m_session;
    QAction m_findAction;
    QAction m_findNextAction;
};
