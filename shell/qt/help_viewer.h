// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Our help window: HTML topics from the help folder with Contents, Search (a
// partial-key search over the topics' keywords), Back, and How to use help.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "shell/qt/help_catalog.h"

class QTextBrowser;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vk {

class HelpWindow;

class HelpViewer {
public:
    explicit HelpViewer(HelpCatalog catalog = HelpCatalog::Load(HelpCatalog::DefaultFolder()));
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    void OpenContents();
    // False when no topic carries the number (the contents are shown instead).
    bool OpenContext(int context);
    // The search dialog with an empty key; a chosen topic is shown.
    void OpenSearch();
    void OpenHowToUseHelp();
    // The program no longer needs help: the window closes.
    void Release();

    const HelpCatalog& catalog() const { return m_catalog; }
    HelpWindow* window() const { return m_window.get(); } // null until something was opened

private:
    HelpWindow& ensureWindow();

    HelpCatalog m_catalog;
    std::unique_ptr<HelpWindow> m_window; // closing it only hides it, for the next request
};

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const HelpCatalog& catalog);
    void showTopic(const QString& file);
    QString currentTopic() const { return m_current; }
    QTextBrowser* browser() const { return m_browser; }
    void search();

private:
    const HelpCatalog& m_catalog;
    QTextBrowser* m_browser = nullptr;
    QString m_current;
};

// Search: type the start of a word; the keyword list follows; choose a topic.
class HelpSearchDialog : public QDialog {
    Q_OBJECT
public:
    HelpSearchDialog(const HelpCatalog& catalog, QWidget* parent = nullptr);
    // The topic file chosen with Go To (after Accepted).
    QString chosenTopic() const { return m_chosen; }
    QLineEdit* keyEdit() const { return m_key; }
    QListWidget* keywordList() const { return m_keywords; }
    QListWidget* topicList() const { return m_topics; }

private:
    void keyChanged(const QString& key);
    void keywordChosen();
    void goToCurrentTopic();

    const HelpCatalog& m_catalog;
    QLineEdit* m_key = nullptr;
    QListWidget* m_keywords = nullptr;
    QListWidget* m_topics = nullptr;
    QPushButton* m_goTo = nullptr;
    QString m_chosen;
    bool m_followingKey = false;
};

} // namespace vk
