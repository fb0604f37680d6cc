// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/help_viewer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vk {

// Shows help topics in one reusable window and lets the user find them by keyword. HelpViewer
// creates the HelpWindow on first use and keeps it until Release(); its Open methods go through
// ensureWindow() and then pick a topic or start a search. HelpWindow displays a topic file in a
// text browser through showTopic(), and its search() runs a modal HelpSearchDialog. That dialog
// leads from a typed key to a keyword, from there to a list of topics, and hands back the chosen
// topic's file name.
HelpViewer::HelpViewer(HelpCatalog catalog) : m_catalog(std::move(catalog)) {}

HelpViewer::~HelpViewer() {
    Release();
}

// A window that exists already is brought to the front again, so a repeated request does not open
// a second one or leave the first hidden behind others.
HelpWindow& HelpViewer::ensureWindow() {
    if (!m_window) {
        m_window = std::make_unique<HelpWindow>(m_catalog);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return *m_window;
}

void HelpViewer::OpenContents() {
    ensureWindow().showTopic(QString::fromLatin1(HelpCatalog::kContentsFile));
}

// An unknown number still opens the window, at the contents page; the return value tells the
// caller whether a topic was found for it.
bool HelpViewer::OpenContext(int context) {
    const std::optional<QString> topic = m_catalog.topicForContext(context);
    ensureWindow().showTopic(topic ? *topic : QString::fromLatin1(HelpCatalog::kContentsFile));
    return topic.has_value();
}

void HelpViewer::OpenSearch() {
    ensureWindow().search();
}

void HelpViewer::OpenHowToUseHelp() {
    ensureWindow().showTopic(QString::fromLatin1(HelpCatalog::kHowToUseFile));
}

// Harmless when no window is open. The next Open call builds a new one, which starts without the
// old one's history.
void HelpViewer::Release() {
    m_window.reset();
}

// Has no parent widget, so it is a top-level window whose lifetime rests with the HelpViewer.
HelpWindow::HelpWindow(const HelpCatalog& catalog) : QWidget(nullptr), m_catalog(catalog) {
    setWindowTitle(QStringLiteral("Veilkit Help"));
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto* searchButton = new QPushButton(QStringLiteral("&Search"), this);
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    auto* howTo = new QPushButton(QStringLiteral("&How to use help"), this);
    contents->setObjectName(QStringLiteral("contents"));
    searchButton->setObjectName(QStringLiteral("search"));
    back->setObjectName(QStringLiteral("back"));
    howTo->setObjectName(QStringLiteral("howToUse"));
    for (QPushButton* button : {contents, searchButton, back, howTo}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("topic"));
    // Lets the browser resolve relative names, such as images in a topic, against the help folder.
    m_browser->setSearchPaths({catalog.folder().absolutePath()});
    m_browser->setOpenExternalLinks(false);
    // The browser then does not navigate on a click by itself but only emits anchorClicked, which
    // is handled below.
    m_browser->setOpenLinks(false);
    layout->addWidget(m_browser, 1);

    connect(contents, &QPushButton::clicked, this,
            [this] { showTopic(QString::fromLatin1(HelpCatalog::kContentsFile)); });
    connect(howTo, &QPushButton::clicked, this, [this] { showTopic(QString::fromLatin1(HelpCatalog::kHowToUseFile)); });
    connect(searchButton, &QPushButton::clicked, this, &HelpWindow::search);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // backwardAvailable reports changes, so the state at the start, with no history, has to be set
    // by hand.
    back->setEnabled(false);
    // Only our own topics are followed; a topic never opens anything outside the folder.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isRelative() && !url.path().contains(QStringLiteral(".."))) {
            showTopic(url.path());
        }
    });
    // Back moves the browser without going through showTopic(), so the current file and the window
    // title are updated from this signal.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        m_current = url.fileName();
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Veilkit Help") : QStringLiteral("Veilkit Help - ") + title);
    });
}

void HelpWindow::showTopic(const QString& file) {
    const QString path = m_catalog.path(file);
    if (!QFileInfo::exists(path)) {
        // The folder's path becomes part of HTML, so it is escaped; otherwise a character such as
        // "&" or "<" in it would be read as markup.
        m_browser->setHtml(QStringLiteral("<h1>Help is not installed</h1><p>The help topics were not found in %1.</p>")
                               .arg(m_catalog.folder().absolutePath().toHtmlEscaped()));
        // The message is not a topic, and setHtml() does not emit sourceChanged, so m_current
        // would otherwise still name the page shown before.
        m_current.clear();
        return;
    }
    m_browser->setSource(QUrl::fromLocalFile(path));
    m_current = QFileInfo(path).fileName();
}

// exec() blocks until the dialog closes, and the choice is read while the dialog still exists.
// Cancelling leaves the current topic in place.
void HelpWindow::search() {
    HelpSearchDialog dialog(m_catalog, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.chosenTopic().isEmpty()) {
        showTopic(dialog.chosenTopic());
    }
}

HelpSearchDialog::HelpSearchDialog(const HelpCatalog& catalog, QWidget* parent) : QDialog(parent), m_catalog(catalog) {
    setWindowTitle(QStringLiteral("Search"));
    auto* layout = new QVBoxLayout(this);
    auto* keyLabel = new QLabel(QStringLiteral("&Type a word, or select one from the list:"), this);
    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("key"));
    keyLabel->setBuddy(m_key);
    m_keywords = new QListWidget(this);
    m_keywords->setObjectName(QStringLiteral("keywords"));
    m_keywords->addItems(catalog.keywords());
    auto* show = new QPushButton(QStringLiteral("&Show Topics"), this);
    show->setObjectName(QStringLiteral("showTopics"));
    auto* topicsLabel = new QLabel(QStringLiteral("Select a &topic, then choose Go To:"), this);
    m_topics = new QListWidget(this);
    m_topics->setObjectName(QStringLiteral("topics"));
    topicsLabel->setBuddy(m_topics);
    auto* box = new QDialogButtonBox(this);
    m_goTo = box->addButton(QStringLiteral("&Go To"), QDialogButtonBox::AcceptRole);
    m_goTo->setObjectName(QStringLiteral("goTo"));
    box->addButton(QDialogButtonBox::Cancel);
    // Stays disabled until a topic row is selected; the currentRowChanged connection below
    // switches it.
    m_goTo->setEnabled(false);
    layout->addWidget(keyLabel);
    layout->addWidget(m_key);
    layout->addWidget(m_keywords, 2);
    layout->addWidget(show, 0, Qt::AlignRight);
    layout->addWidget(topicsLabel);
    layout->addWidget(m_topics, 1);
    layout->addWidget(box);
    resize(420, 460);

    // textEdited is emitted for the user's typing but not for setText(), so filling the field from
    // the list does not start another lookup.
    connect(m_key, &QLineEdit::textEdited, this, &HelpSearchDialog::keyChanged);
    connect(m_keywords, &QListWidget::itemDoubleClicked, this, &HelpSearchDialog::keywordChosen);
    connect(show, &QPushButton::clicked, this, &HelpSearchDialog::keywordChosen);
    // Choosing a keyword in the list puts it into the field; typing moves the list only.
    connect(m_keywords, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        // While keyChanged() moves the list, the field must keep what was typed: after "hi" has
        // moved the list to "hide", copying that back would overwrite the key in the middle of
        // typing.
        if (!m_followingKey) {
            const QSignalBlocker block(m_key);
            m_key->setText(text);
        }
    });
    connect(m_key, &QLineEdit::returnPressed, this, &HelpSearchDialog::keywordChosen);
    connect(m_topics, &QListWidget::currentRowChanged, this, [this](int row) { m_goTo->setEnabled(row >= 0); });
    connect(m_topics, &QListWidget::itemDoubleClicked, this, &HelpSearchDialog::goToCurrentTopic);
    // The button box does not close the dialog directly; goToCurrentTopic() calls accept() once it
    // has a topic.
    connect(box, &QDialogButtonBox::accepted, this, &HelpSearchDialog::goToCurrentTopic);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_key->setFocus();
}

void HelpSearchDialog::keyChanged(const QString& key) {
    // Partial key: the list moves to the first keyword that starts with what was typed.
    const std::optional<QString> keyword = m_catalog.firstKeywordStartingWith(key);
    // With no match the list stays where it is.
    if (!keyword) {
        return;
    }
    // MatchFixedString compares the whole text without regard to case. The list was filled from
    // the same keywords(), so the keyword found above has a row here.
    const QList<QListWidgetItem*> items = m_keywords->findItems(*keyword, Qt::MatchFixedString);
    if (!items.isEmpty()) {
        // The list emits its change signal inside setCurrentItem(), so the flag needs to be set
        // around that one call only.
        m_followingKey = true;
        m_keywords->setCurrentItem(items.first());
        m_followingKey = false;
        m_keywords->scrollToItem(items.first(), QAbstractItemView::PositionAtTop);
    }
}

void HelpSearchDialog::goToCurrentTopic() {
    const QListWidgetItem* item = m_topics->currentItem();
    if (item != nullptr) {
        // Stored before accept(), because HelpWindow::search() reads it as soon as exec() returns.
        m_chosen = item->data(Qt::UserRole).toString();
        accept();
    }
}

void HelpSearchDialog::keywordChosen() {
    // The list's current row decides, not the text in the field, so without a selected keyword
    // nothing happens.
    const QListWidgetItem* current = m_keywords->currentItem();
    if (current == nullptr) {
        return;
    }
    // Clearing drops the current row to -1, which disables Go To until a new topic is selected.
    m_topics->clear();
    for (const HelpTopic* topic : m_catalog.topicsForKeyword(current->text())) {
        auto* item = new QListWidgetItem(topic->title, m_topics);
        // The row shows the title, while the file name that goToCurrentTopic() needs travels along
        // as item data.
        item->setData(Qt::UserRole, topic->file);
    }
    if (m_topics->count() > 0) {
        // Selecting the first topic enables Go To at once, so a keyword with a single topic needs
        // no further click in the list.
        m_topics->setCurrentRow(0);
    }
}

} // namespace vk
