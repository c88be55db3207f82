#pragma once

// Shared pieces of the shop generation window's tests: a QApplication for the whole run (headless, fixed C
// locale), a laid-out program folder with one price list made from the sample templates and open, recorded
// message boxes and copy questions, and a way to act on the next modal dialog.
#include "core/pricelist/PriceListStore.h"
#include "core/settings/ShopSettings.h"
#include "gui/shop/ShopGenerationWindow.h"
#include "gui/shop/ThreeWayQuestion.h"
#include "support/ProgramFolder.h"
#include "support/RecordedMessages.h"
#include "support/TestUtil.h"
#include "support/UiTestSupport.h"

#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

namespace zt::test {

// Yes/No/Cancel questions, logged as "question3: TEXT" into the messages' log; answers in order, then Yes.
class RecordedQuestions : public ThreeWayQuestion {
public:
    explicit RecordedQuestions(RecordedMessages& log) : m_log(log) {}
    Answer ask(const QString& text) override
    {
        m_log.log.append(QStringLiteral("question3: ") + text);
        if (answers.empty())
            return Answer::Yes;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<Answer> answers;

private:
    RecordedMessages& m_log;
};

// A program folder with the list "Shop" (sample templates) open, and the window's collaborators.
class ShopWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new window on the open list (its constructor loads the defaults and applies the rules).
    std::unique_ptr<ShopGenerationWindow> newWindow();
    QString listFile(const QString& name) const { return data->listPath(name); }
    // Sets the list's TAXOPTION in the registry row.
    void setTaxOption(int option);

    ProgramFolder dir;
    PriceListStore* data = nullptr;
    RecordedMessages messages;
    RecordedQuestions questions{messages};
};

} // namespace zt::test
