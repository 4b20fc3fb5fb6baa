// The main window of a seeded session, with the screen size, the save dialog, the question box
// and the message box answered by the test: what the copy, save and journal tests share.
#pragma once

#include "main_window/Unit1.h"
#include "platform/message_box.h"
#include "platform/question_box.h"
#include "platform/save_dialog.h"
#include "platform/screen.h"
#include "platform/screen_cursor.h"
#include "platform/seam.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <vector>

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MainWindowSession : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TForm1>(0u);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        // The window goes first, while the services it was made with are still in place.
        window.reset();
        platform::setScreenCursor(platform::ScreenCursor::Default);
    }
    Ui::TForm1& ui() { return window->form(); }
    QString inDir(const QString& name) const { return m_dir.filePath(name); }

    platform::MessageRecorder messages;
    QTemporaryDir m_dir;
    std::optional<QString> m_answer; // the save dialog's answer; none is a cancel
    platform::SaveDialogSettings m_settings;
    int m_dialogs = 0;
    bool m_outOfMemory = false; // the save dialog cannot be made
    bool m_confirm = false;     // the question box's answer
    std::vector<QString> m_questions;
    platform::ScopedService<platform::setScreenSizeSource> m_screen{
        [] { return QSize(1920, 1080); }};
    platform::ScopedService<platform::setSaveDialogRunner> m_runner{
        [this](const platform::SaveDialogSettings& settings) {
            m_settings = settings;
            ++m_dialogs;
            if (m_outOfMemory)
                throw std::bad_alloc();
            return m_answer;
        }};
    platform::ScopedService<platform::setQuestionSink> m_question{[this](const QString& text) {
        m_questions.push_back(text);
        return m_confirm;
    }};
    std::unique_ptr<TForm1> window;
};
