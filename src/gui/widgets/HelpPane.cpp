/*
 * Maps help topic numbers to file names and shows a topic's file in a read-only pane. RTF files
 * are parsed through RtfReader, and other files fall back to Windows-1252 plain text.
 */
#include "gui/widgets/HelpPane.h"

#include "core/base/CodePage.h"
#include "core/pricelist/Paths.h"
#include "gui/widgets/RtfReader.h"

#include <QFile>

namespace zt {

QString HelpTopics::fileName(int topic)
{
    static const char* const files[kCount] = {
        "cgiscript.rtf",
        "otherinfo.rtf",
        "taxregionsetup.rtf",
        "selopts.rtf",
        "gendetailsforpl.rtf",
        "hlpMainDefRates.rtf",
        "hlpMainApValues.rtf",
        "hlpMainOthTools.rtf",
        "hlpMainIntSet.rtf",
        "hlpMainCats.rtf",
        "hlpMainProds.rtf",
        "hlpMainSelOpts.rtf",
        "hlpShipHandSetupMain.rtf",
    };
    // Topics run from 1 to kCount and are stored from index 0: topic 3 gives files[2],
    // "taxregionsetup.rtf". Topic 0, negatives and 14 upward give an empty string.
    if (topic < 1 || topic > kCount)
        return {};
    return QString::fromLatin1(files[topic - 1]);
}

HelpPane::HelpPane(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The pane is only for reading, so it stays out of the focus chain while its text can still be
    // selected with mouse or keyboard.
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, backgroundColor());
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    // The topics indent list items with tabs: keep them short.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 3);
}

QString noHelpTopicText()
{
    return QStringLiteral("No Help Topic Available");
}

void loadHelpTopic(const Paths& paths, int topic, QTextEdit* pane)
{
    pane->clear();
    const QString name = HelpTopics::fileName(topic);
    QFile file(name.isEmpty() ? QString() : paths.native(RelPath::HelpDir + name));
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        pane->setPlainText(noHelpTopicText());
        return;
    }
    const QByteArray data = file.readAll();
    if (RtfReader::isRtf(data))
        RtfReader::read(data, pane->document());
    else
        pane->setPlainText(CodePage::windows1252().decode(data));
    // Puts the cursor at the start so that the pane shows the topic from its top.
    pane->moveCursor(QTextCursor::Start);
}

} // namespace zt
