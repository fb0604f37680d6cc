// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/help_catalog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace vk {

// Reads the help index into memory and answers lookups by context number and by keyword. Load()
// fills two structures side by side: the list of topics in index order, which the keyword methods
// search, and a map from context number to topic file. DefaultFolder() finds a folder to load
// from. Keyword comparisons ignore case throughout.
HelpCatalog HelpCatalog::Load(const QDir& folder) {
    HelpCatalog catalog;
    catalog.m_folder = folder;
    QFile index(folder.filePath(QString::fromLatin1(kIndexFile)));
    // The catalogue returned here is empty but already knows its folder, so path() still works.
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return catalog;
    }
    QTextStream in(&index);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('|'));
        // Short lines are skipped and fields after the fourth are ignored, so one bad line does
        // not cost the rest of the index.
        if (fields.size() < 4) {
            continue;
        }
        HelpTopic topic;
        topic.file = fields[0].trimmed();
        topic.title = fields[1].trimmed();
        for (const QString& number : fields[2].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int context = number.toInt(&ok);
            if (ok) {
                topic.contexts.push_back(context);
                // emplace() does not overwrite, so when two topics claim the same number the
                // earlier line in the index wins.
                catalog.m_contexts.emplace(context, topic.file);
            }
        }
        for (const QString& keyword : fields[3].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            topic.keywords << keyword.trimmed();
        }
        catalog.m_topics.push_back(std::move(topic));
    }
    return catalog;
}

QDir HelpCatalog::DefaultFolder() {
    const QString exe = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        exe + QStringLiteral("/../share/veilkit/help"),
        exe + QStringLiteral("/help"),
#ifdef VK_HELP_SOURCE_DIR
        QStringLiteral(VK_HELP_SOURCE_DIR),
#endif
    };
    // The first candidate that holds an index wins. If none does, the last one is returned as it
    // stands, so the caller gets a path even though it has no index.
    for (const QString& candidate : candidates) {
        const QDir dir(candidate);
        if (dir.exists(QString::fromLatin1(kIndexFile))) {
            return QDir(dir.canonicalPath());
        }
    }
    return QDir(candidates.constLast());
}

std::optional<QString> HelpCatalog::topicForContext(int context) const {
    const auto it = m_contexts.find(context);
    if (it == m_contexts.end()) {
        return std::nullopt;
    }
    return it->second;
}

QStringList HelpCatalog::keywords() const {
    QStringList all;
    for (const HelpTopic& topic : m_topics) {
        for (const QString& keyword : topic.keywords) {
            // Of spellings that differ only in case, the first one in the index is kept.
            if (!all.contains(keyword, Qt::CaseInsensitive)) {
                all << keyword;
            }
        }
    }
    std::sort(all.begin(), all.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return all;
}

std::optional<QString> HelpCatalog::firstKeywordStartingWith(const QString& key) const {
    // The list is sorted, so the first hit is also the alphabetically first: "hi" finds "hide"
    // before "hiding". An empty key matches the first keyword there is.
    for (const QString& keyword : keywords()) {
        if (keyword.startsWith(key, Qt::CaseInsensitive)) {
            return keyword;
        }
    }
    return std::nullopt;
}

std::vector<const HelpTopic*> HelpCatalog::topicsForKeyword(const QString& keyword) const {
    std::vector<const HelpTopic*> found;
    for (const HelpTopic& topic : m_topics) {
        if (topic.keywords.contains(keyword, Qt::CaseInsensitive)) {
            // These point into m_topics and are valid only while this catalogue exists and is not
            // reassigned.
            found.push_back(&topic);
        }
    }
    return found;
}

} // namespace vk
