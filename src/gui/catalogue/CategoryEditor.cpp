#include "gui/catalogue/CategoryEditor.h"

#include "core/base/UserMessages.h"
#include "core/catalogue/CatalogueStatements.h"
#include "gui/catalogue/RowBinder.h"
#include "gui/catalogue/ThumbnailPicker.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* pickerButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QStringLiteral("Select File"));
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    return button;
}

} // namespace

CategoryEditor::CategoryEditor(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_data(data), m_row(*data.table(zt::ListSchema::CatPics)), m_messages(messages)
{
    setObjectName(QStringLiteral("frmCatDetails"));
    setWindowTitle(QStringLiteral("Maintain Category Details"));
    m_binder = new zt::RowBinder(m_row, this);

    m_dbCatName = new QLineEdit(this);
    m_dbCatName->setObjectName(QStringLiteral("dbCatName"));
    m_binder->bindText(m_dbCatName, QStringLiteral("CATEGORY"), QStringLiteral("Category Name"));
    auto* lblName = new QLabel(QStringLiteral("Category &Name:"), this);
    lblName->setBuddy(m_dbCatName);

    m_dbtxtPic = new QLineEdit(this);
    m_dbtxtPic->setObjectName(QStringLiteral("dbtxtPic"));
    m_binder->bindText(m_dbtxtPic, QStringLiteral("PICFILE"), QStringLiteral("Picture"));
    auto* lblPic = new QLabel(QStringLiteral("&Picture:"), this);
    lblPic->setBuddy(m_dbtxtPic);
    QPushButton* spdCatPic = pickerButton("spdCatPic", this);
    connect(spdCatPic, &QPushButton::clicked, this, &CategoryEditor::spdCatPicClick);

    auto* top = new QGridLayout;
    top->addWidget(lblName, 0, 0);
    top->addWidget(m_dbCatName, 0, 1, 1, 2);
    top->addWidget(lblPic, 1, 0);
    top->addWidget(m_dbtxtPic, 1, 1);
    top->addWidget(spdCatPic, 1, 2);
    top->setColumnStretch(1, 1);

    // The retail and reseller columns: two inserts and the text about the category each.
    static const char* const boxNames[4] = {"dbtxtNHtml1", "dbtxtNHtml2", "dbtxtRHtml1", "dbtxtRHtml2"};
    static const char* const pickerNames[4] = {"spdNHtml1", "spdNHtml2", "spdRHtml1", "spdRHtml2"};
    static const char* const fields[4] = {"NHTML1", "NHTML2", "RHTML1", "RHTML2"};
    QGroupBox* columns[2] = {new QGroupBox(QStringLiteral(" Retail"), this),
                             new QGroupBox(QStringLiteral(" ReSeller"), this)};
    for (int side = 0; side < 2; ++side) {
        QGroupBox* group = columns[side];
        group->setObjectName(QLatin1String(side == 0 ? "grpRetail" : "grpReSeller"));
        auto* grid = new QGridLayout(group);
        for (int i = 0; i < 2; ++i) {
            const int which = side * 2 + i;
            QLineEdit* box = new QLineEdit(group);
            box->setObjectName(QLatin1String(boxNames[which]));
            m_html[which] = box;
            const QString caption =
                i == 0 ? QStringLiteral("Html Insert (Top)") : QStringLiteral("Html Insert (Bottom)");
            m_binder->bindText(box, QLatin1String(fields[which]),
                               caption + (side == 0 ? QStringLiteral(", Retail") : QStringLiteral(", ReSeller")));
            auto* label = new QLabel(caption + QLatin1Char(':'), group);
            label->setBuddy(box);
            QPushButton* picker = pickerButton(pickerNames[which], group);
            connect(picker, &QPushButton::clicked, this, [this, which] { insertPickerClick(which); });
            grid->addWidget(label, i, 0);
            grid->addWidget(box, i, 1);
            grid->addWidget(picker, i, 2);
        }
        auto* memo = new QPlainTextEdit(group);
        memo->setObjectName(QLatin1String(side == 0 ? "dbmemNAbout" : "dbmemRAbout"));
        memo->setTabChangesFocus(true);
        m_binder->bindMemo(memo, QLatin1String(side == 0 ? "NABOUT" : "RABOUT"),
                           side == 0 ? QStringLiteral("About Category, Retail")
                                     : QStringLiteral("About Category, ReSeller"));
        auto* lblAbout = new QLabel(QStringLiteral("About Category:"), group);
        lblAbout->setBuddy(memo);
        grid->addWidget(lblAbout, 2, 0, 1, 3);
        grid->addWidget(memo, 3, 0, 1, 3);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(3, 1);
        (side == 0 ? m_dbmemNAbout : m_dbmemRAbout) = memo;
    }
    auto* sides = new QHBoxLayout;
    sides->addWidget(columns[0]);
    sides->addWidget(columns[1]);

    m_lblProblem = new QLabel(this);
    m_lblProblem->setObjectName(QStringLiteral("lblProblem"));
    m_binder->showProblemsIn(m_lblProblem);

    m_spdCancel = new QPushButton(QStringLiteral("&Cancel Changes"), this);
    m_spdCancel->setObjectName(QStringLiteral("spdCancel"));
    m_spdCancel->setAutoDefault(false);
    m_spdAccept = new QPushButton(QStringLiteral("&Accept Changes"), this);
    m_spdAccept->setObjectName(QStringLiteral("spdAccept"));
    m_spdAccept->setDefault(true);
    connect(m_spdCancel, &QPushButton::clicked, this, &CategoryEditor::spdCancelClick);
    connect(m_spdAccept, &QPushButton::clicked, this, &CategoryEditor::spdAcceptClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lblProblem, 1);
    buttons->addWidget(m_spdCancel);
    buttons->addWidget(m_spdAccept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(sides, 1);
    layout->addLayout(buttons);
    resize(760, 440);

    m_binder->load();
    m_dbCatName->setFocus();
}

void CategoryEditor::putPickedName(QLineEdit* box, const QString& name)
{
    if (name.isEmpty())
        return;
    QString why;
    if (!m_binder->setText(box, name, &why))
        m_messages.error(why);
}

void CategoryEditor::spdCatPicClick()
{
    putPickedName(m_dbtxtPic, zt::pickThumbnail(m_data.paths(), m_data.currentListDir(), this));
}

void CategoryEditor::insertPickerClick(int which)
{
    if (which < 0 || which > 3)
        return;
    putPickedName(m_html[which], zt::pickInsertFile(m_data.paths(), m_data.currentListDir(), this));
}

void CategoryEditor::spdAcceptClick()
{
    QString why;
    if (QWidget* bad = m_binder->firstProblem(&why)) {
        m_messages.error(why);
        bad->setFocus();
        return;
    }
    const QString name = m_dbCatName->text().trimmed();
    if (name.isEmpty()) {
        m_messages.error(QStringLiteral("Category Must have a Name"));
        m_dbCatName->setFocus();
        return;
    }
    // A new row has no identifier yet and is compared with every category.
    std::optional<qint64> self;
    if (m_row.state() == zt::Table::State::Edit)
        self = m_row.integer(u"CATID");
    QString error;
    const auto taken = zt::CatalogueStatements::categoryNameTaken(m_data, name, self, &error);
    if (!taken) {
        m_messages.error(error);
        return;
    }
    if (*taken) {
        m_messages.error(QStringLiteral("Category Already Exists"));
        m_dbCatName->setFocus();
        return;
    }
    if (!m_messages.question(QStringLiteral("Update Changes?")))
        return;
    QDialog::done(QDialog::Accepted);
}

void CategoryEditor::spdCancelClick()
{
    reject();
}

void CategoryEditor::done(int result)
{
    // Escape and the cancel button both come here; only "Yes" leaves.
    if (result != QDialog::Accepted && !m_messages.question(QStringLiteral("Really Cancel Changes?")))
        return;
    QDialog::done(result);
}
