// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help topics and the viewer: every context number the programs open leads to a
// topic, links stay inside the folder, and the partial-key search finds keywords.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "shell/qt/help_viewer.h"

using namespace vk;

namespace {

HelpCatalog SourceCatalog() {
    return HelpCatalog::Load(QDir(QStringLiteral(VK_SOURCE_DIR "/docs/help")));
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void everyProgramContextLeadsToATopic() {
        // The F1 contexts of the image, sound and disk programs' menus.
        const int contexts[] = {2,  4,  6,  7,  8,  9,  10, 11, 12, 13, 25, 26,
                                27, 28, 29, 30, 31, 33, 39, 41, 42, 43, 44, 45};
        const HelpCatalog catalog = SourceCatalog();
        QVERIFY(!catalog.empty());
        for (const int context : contexts) {
            const std::optional<QString> topic = catalog.topicForContext(context);
            QVERIFY2(topic.has_value(), qPrintable(QString::number(context)));
            QVERIFY2(QFile::exists(catalog.path(*topic)), qPrintable(*topic));
        }
        QVERIFY(!catalog.topicForContext(1).has_value());
    }

    void everyTopicExistsAndLinksOnlyToTopics() {
        const HelpCatalog catalog = SourceCatalog();
        QVERIFY(QFile::exists(catalog.path(QString::fromLatin1(HelpCatalog::kContentsFile))));
        QVERIFY(QFile::exists(catalog.path(QString::fromLatin1(HelpCatalog::kHowToUseFile))));
        const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
        for (const HelpTopic& topic : catalog.topics()) {
            QFile file(catalog.path(topic.file));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(topic.file));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(
                text.contains(QStringLiteral("<title>") + topic.title.toHtmlEscaped() + QStringLiteral("</title>")),
                qPrintable(topic.file));
            for (const QRegularExpressionMatch& link : href.globalMatch(text)) {
                QVERIFY2(QFile::exists(catalog.path(link.captured(1))),
                         qPrintable(topic.file + " -> " + link.captured(1)));
            }
        }
    }

    void partialKeySearchFindsTheFirstMatchingKeywordWhateverTheCase() {
        const HelpCatalog catalog = SourceCatalog();
        QCOMPARE(catalog.firstKeywordStartingWith(QStringLiteral("ENCR")).value_or(QString()).toLower(),
                 QStringLiteral("encryption"));
        QVERIFY(!catalog.firstKeywordStartingWith(QStringLiteral("zzz")).has_value());
        QVERIFY(catalog.firstKeywordStartingWith(QString()).has_value()); // the empty key: the first keyword
        std::vector<QString> files;
        for (const HelpTopic* topic : catalog.topicsForKeyword(QStringLiteral("Reveal"))) {
            files.push_back(topic->file);
        }
        QVERIFY(std::find(files.begin(), files.end(), QStringLiteral("image_reveal.html")) != files.end());
        QVERIFY(std::find(files.begin(), files.end(), QStringLiteral("disk_reveal.html")) != files.end());
    }

    void searchDialogLeadsFromTypedLettersToATopic() {
        const HelpCatalog catalog = SourceCatalog();
        HelpSearchDialog dialog(catalog); // not shown: the field has no focus, as in a grab
        QTest::keyClicks(dialog.keyEdit(), QStringLiteral("passp"));
        QCOMPARE(dialog.keyEdit()->text(), QStringLiteral("passp"));
        QCOMPARE(dialog.keywordList()->currentItem()->text().toLower(), QStringLiteral("passphrase"));
        QTest::keyClick(dialog.keyEdit(), Qt::Key_Return);
        QVERIFY(dialog.topicList()->count() > 0);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("goTo")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.chosenTopic().isEmpty());
        QVERIFY(catalog.topicsForKeyword(QStringLiteral("passphrase")).size() >= 1);

        // A double click on a topic goes to it as Go To does.
        HelpSearchDialog again(catalog);
        QTest::keyClicks(again.keyEdit(), QStringLiteral("reveal"));
        QTest::keyClick(again.keyEdit(), Qt::Key_Return);
        QListWidget* topics = again.topicList();
        QVERIFY(topics->count() > 0);
        const QString expected = topics->item(0)->data(Qt::UserRole).toString();
        emit topics->itemDoubleClicked(topics->item(0));
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(again.chosenTopic(), expected);
    }

    void viewerOpensContentsContextsAndHowToUse() {
        HelpViewer viewer(SourceCatalog());
        viewer.OpenContents();
        QVERIFY(viewer.window() != nullptr);
        QCOMPARE(viewer.window()->currentTopic(), QStringLiteral("contents.html"));
        QVERIFY(viewer.window()->browser()->toPlainText().contains(QStringLiteral("Pictures")));
        QVERIFY(viewer.OpenContext(27));
        QCOMPARE(viewer.window()->currentTopic(), QStringLiteral("encryption_options.html"));
        QVERIFY(!viewer.OpenContext(9999));
        QCOMPARE(viewer.window()->currentTopic(), QStringLiteral("contents.html"));
        viewer.OpenHowToUseHelp();
        QCOMPARE(viewer.window()->currentTopic(), QStringLiteral("how_to_use_help.html"));
        // Links lead to other topics.
        viewer.window()->browser()->anchorClicked(QUrl(QStringLiteral("contents.html")));
        QCOMPARE(viewer.window()->currentTopic(), QStringLiteral("contents.html"));
        viewer.Release();
        QVERIFY(viewer.window() == nullptr);
    }

    void missingHelpFolderSaysSoInsteadOfFailing() {
        HelpViewer viewer(HelpCatalog::Load(QDir(QStringLiteral("/nonexistent-help"))));
        QVERIFY(!viewer.OpenContext(4));
        QVERIFY(viewer.window()->browser()->toPlainText().contains(QStringLiteral("not installed")));
    }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
