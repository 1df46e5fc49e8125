/*
 * Checks that category names, dates and the unknown-category refusal are shown in English once the
 * english lookup is installed, while stored forms stay Chinese. Each test starts untranslated and
 * calls speakEnglish when it needs English. The fixture's destructor removes the translator so
 * later tests start untranslated again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/EventRecorder.h"
#include "model/GoalBook.h"
#include "platform/Translation.h"
#include "support/TestHome.h"

namespace tolvane::model {
namespace {

// A few texts of the English translation, as the language module would answer them.
std::string english(const char* context, const char* source, int) {
    // Keyed by (context, source); the int argument is ignored.
    static const std::map<std::pair<std::string, std::string>, std::string> texts = {
        {{"tolvane::model::categoryNames", "高效工作"}, "Productive work"},
        {{"tolvane::model::categoryNames", "休息放松"}, "Rest"},
        {{"tolvane::model::calendar", "周一"}, "Mon"},
        {{"tolvane::model::calendar", "5月"}, "May"},
        {{"tolvane::model::calendar", "6月"}, "Jun"},
        {{"tolvane::model::calendar", "%2-%3 %6"}, "%6 %4 %5"},
        {{"tolvane::model::GoalBook", "%1年%2月%3日前"}, "before %4 %5 %1"},
        {{"tolvane::model::EventRecorder", "、"}, ", "},
        {{"tolvane::model::EventRecorder", "没有「%1」这个类别,请选择:%2"}, "No “%1”; one of: %2"},
    };
    const auto found = texts.find({context, source});
    // Unknown pairs fall back to the source text, so categories without an entry, such as 尽情娱乐,
    // stay Chinese.
    return found == texts.end() ? source : found->second;
}

class TranslatedTexts : public ::testing::Test {
protected:
    ~TranslatedTexts() override { platform::installTranslator(nullptr); }
    void speakEnglish() { platform::installTranslator(&english); }

    // A fixed zone keeps 2026-05-04 12:00 on that Monday whatever the host's zone is.
    testsupport::ZoneScope zone{"Asia/Shanghai"};
    Moment monday = calendar::parseMoment("2026-05-04 12:00", "yyyy-MM-dd HH:mm").value();
};

TEST_F(TranslatedTexts, CategoriesAreStoredInChineseAndUnderstoodInEither) {
    const auto storedName = [](std::string_view typed) {
        const auto category = categoryNames::named(typed);
        return category ? std::string(category->storedName()) : std::string();
    };
    // Chinese names must resolve both without and with the English translator; the second pass has
    // it installed.
    for (bool inEnglish : {false, true}) {
        if (inEnglish) speakEnglish();
        EXPECT_EQ(storedName("高效工作"), "高效工作");
        EXPECT_EQ(storedName("尽情娱乐"), "尽情娱乐");
        // A partial name matches nothing, so the lambda returns the empty string.
        EXPECT_EQ(storedName("高效"), "");
        EXPECT_EQ(storedName(""), "");
        EXPECT_EQ(categoryNames::shown(Category::fromStored("读书")), "读书");
    }
    EXPECT_EQ(storedName("Productive work"), "高效工作");
    // English names match regardless of letter case.
    EXPECT_EQ(storedName("PRODUCTIVE WORK"), "高效工作");
    EXPECT_EQ(storedName("rest"), "休息放松");
    EXPECT_EQ(storedName("Productive"), "");
    EXPECT_EQ(categoryNames::shown(Category::Kind::Productive), "Productive work");
    // For both of these, the mark is the first character of the shown name: R from Rest, and 休
    // from 休息放松 below.
    EXPECT_EQ(categoryNames::mark(Category::Kind::Rest), "R");
    platform::installTranslator(nullptr);
    EXPECT_EQ(storedName("Productive work"), "");
    EXPECT_EQ(categoryNames::mark(Category::Kind::Rest), "休");
}

TEST_F(TranslatedTexts, DatesAreWrittenTheWayTheLanguageWritesThem) {
    // 28 days after 4 May is 1 June 2026.
    const std::string deadline = GoalBook::deadlineText(monday + std::chrono::hours(24 * 28));
    EXPECT_EQ(deadline, "2026年06月01日前");
    EXPECT_EQ(calendar::dayOfWeekText(monday), "05-04 周一");
    EXPECT_EQ(GoalBook::shownDeadline(deadline), deadline);
    speakEnglish();
    // The translated pattern "%6 %4 %5" gives Mon, 4 and May here.
    EXPECT_EQ(calendar::dayOfWeekText(monday), "Mon 4 May");
    // "before %4 %5 %1" gives 1, Jun and 2026.
    EXPECT_EQ(GoalBook::shownDeadline(deadline), "before 1 Jun 2026");
    // The store keeps the Chinese form whatever the language.
    EXPECT_EQ(GoalBook::deadlineText(monday), "2026年05月04日前");
    // Text that is not in the stored deadline form comes back unchanged.
    EXPECT_EQ(GoalBook::shownDeadline("someday"), "someday");
}

TEST_F(TranslatedTexts, TheListOfCategoriesInARefusalIsInTheLanguage) {
    using EventRecorder::Outcome;
    EXPECT_EQ(EventRecorder::message(Outcome::UnknownCategory, "x"),
              "没有「x」这个类别,请选择:高效工作、尽情娱乐、休息放松、强迫工作、无效工作");
    speakEnglish();
    // The separator 、 becomes ", ", and categories with no English text keep their Chinese names.
    EXPECT_EQ(EventRecorder::message(Outcome::UnknownCategory, "x"),
              "No “x”; one of: Productive work, 尽情娱乐, Rest, 强迫工作, 无效工作");
}

}  // namespace
}  // namespace tolvane::model
