// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The help topics shipped with the programs: HTML files in one folder with an index
// ("topics.index") that gives each topic its title, its context numbers and its
// search keywords:
//
//     # file | title | contexts | keywords (';'-separated)
//     hide_image.html | Hiding a file in a picture | 4 | hide;picture;capacity

#include <QDir>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace vk {

struct HelpTopic {
    QString file;
    QString title;
    std::vector<int> contexts;
    QStringList keywords;
};

class HelpCatalog {
public:
    static constexpr const char* kIndexFile = "topics.index";
    static constexpr const char* kContentsFile = "contents.html";
    static constexpr const char* kHowToUseFile = "how_to_use_help.html";

    // Reads the index of `folder`; an unreadable index gives an empty catalogue.
    static HelpCatalog Load(const QDir& folder);
    // The installed folder: beside the executable (../share/veilkit/help, or help/),
    // else the source tree's docs/help.
    static QDir DefaultFolder();

    bool empty() const { return m_topics.empty(); }
    const QDir& folder() const { return m_folder; }
    const std::vector<HelpTopic>& topics() const { return m_topics; }
    QString path(const QString& file) const { return m_folder.filePath(file); }

    // The topic file for a context number, if any.
    std::optional<QString> topicForContext(int context) const;
    // Every keyword, sorted without regard to case.
    QStringList keywords() const;
    // The first keyword that starts with `key` (case-insensitive), as a partial-key search finds it.
    std::optional<QString> firstKeywordStartingWith(const QString& key) const;
    // The topics listed under a keyword.
    std::vector<const HelpTopic*> topicsForKeyword(const QString& keyword) const;

private:
    QDir m_folder;
    std::vector<HelpTopic> m_topics;
    std::map<int, QString> m_contexts;
};

} // namespace vk
