// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/messages.h"

#include <gtest/gtest.h>

#include "shell/testing/scripted_user_interface.h"

namespace vk {
namespace {

ProgramStrings TestStrings() {
    ProgramStrings s;
    s.title = "Veilkit (BMP)";
    s.outOfMemory = 1;
    s.filterText = 6;
    s.filterMissing = 5;
    s.strings = {{1, "Out of memory (table text, never shown)"},
                 {5, "Cannot load the filter list"},
                 {6, "Bitmap files(*.bmp)|*.bmp|GIF files(*.gif)|*.gif|All files(*.*)|*.*|"},
                 {12, "Cannot open %s (%d)."},
                 {13, "Save changes to %s ?"}};
    return s;
}

TEST(Messages, WarningFormatsTextWithTitleAndExclamationAndReturnsZero) {
    ScriptedUserInterface ui;
    const ProgramStrings strings = TestStrings();
    const Messages messages(ui, strings);
    EXPECT_EQ(messages.ShowWarning(12, std::string("a.bmp"), 42), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Cannot open a.bmp (42).");
    EXPECT_EQ(ui.messages[0].title, "Veilkit (BMP)");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
}

TEST(Messages, OutOfMemoryNumberShowsTheFixedBoxNotTheTableText) {
    ScriptedUserInterface ui;
    const ProgramStrings strings = TestStrings();
    EXPECT_EQ(Messages(ui, strings).ShowWarning(1), 0);
    EXPECT_EQ(ui.outOfMemoryBoxes, 1);
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Windows has run out of memory"});
}

TEST(Messages, QuestionReturnsTheButtonPressed) {
    ScriptedUserInterface ui;
    ui.answers = {IDNO};
    const ProgramStrings strings = TestStrings();
    EXPECT_EQ(Messages(ui, strings).AskQuestion(MB_YESNOCANCEL_QUESTION, 13, "b.gif"), IDNO);
    EXPECT_EQ(ui.messages.at(0).text, "Save changes to b.gif ?");
    EXPECT_EQ(ui.messages.at(0).buttons, Buttons::YesNoCancel);
    EXPECT_EQ(ui.messages.at(0).icon, Icon::Question);
}

TEST(Messages, FilterTextSplitsAtItsLastCharacter) {
    struct Case {
        std::string text;
        FileFilters expected;
    };
    const Case cases[] = {
        {"All files(*.*)|*.*|", {{"All files(*.*)", "*.*"}}},
        {"Sounds (*.wav)#*.wav#All#*.*#", {{"Sounds (*.wav)", "*.wav"}, {"All", "*.*"}}},
        {"Pictures|*.bmp;*.gif|", {{"Pictures", "*.bmp;*.gif"}}},
        {"A|*.a|Dangling|", {{"A", "*.a"}}},
        {"", {}},
        {"|", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitFilterText(c.text), c.expected) << c.text;
    }
}

TEST(Messages, ChooseFilePassesFiltersAndIndexAndCancelGivesNothing) {
    ScriptedUserInterface ui;
    const ProgramStrings strings = TestStrings();
    EXPECT_FALSE(Messages(ui, strings).ChooseFile(3, true).has_value());
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filters.size(), 3u);
    EXPECT_EQ(ui.fileRequests[0].filters[2].pattern, "*.*");
    EXPECT_EQ(ui.fileRequests[0].filterIndex, 3);
    EXPECT_TRUE(ui.fileRequests[0].save);
}

TEST(Messages, ChooseFileWithoutFilterTextWarnsAndOpensNoDialog) {
    ScriptedUserInterface ui;
    ProgramStrings strings = TestStrings();
    strings.strings.erase(6);
    EXPECT_FALSE(Messages(ui, strings).ChooseFile(1, false).has_value());
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Cannot load the filter list"});
}

} // namespace
} // namespace vk
