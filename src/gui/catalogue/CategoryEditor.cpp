/*
 * A modal dialog that edits the current row of the list's Categories table: the name, the picture
 * file, two HTML insert files and an about text for each of the retail and reseller sides. A
 * RowBinder ties each widget to a field, loads the row once all widgets are bound and reports
 * field problems in a label. The picker buttons write the chosen file name through the binder.
 * Accepting checks the bound fields, then the name, then its uniqueness, and asks for
 * confirmation; any other way of closing asks first whether to discard edits.
 */
#include "gui/catalogue/CategoryEditor.h"

#include "core/base/UserMessages.h"
#include "core/catalogue/CatalogueStatements.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "gui/catalogue/RowBinder.h"
#include "gui/catalogue/ThumbnailPicker.h"

#include "gui/widgets/FormSnapshot.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The "..." button beside a file box. Auto-default is off so that Enter in a line edit triggers
// the accept button rather than a picker. The width is the text's advance plus 20 pixels of
// padding.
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

// The hints leave only a title bar with no close button, so the dialog closes through its buttons
// or Escape. m_row refers to the Categories table itself, so the binder edits that table's current
// row.
CategoryEditor::CategoryEditor(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_data(data), m_row(*data.table(zt::ListTable::Categories)), m_messages(messages)
{
    setObjectName(QStringLiteral("categoryEditor"));
    m_changes = new zt::FormChangeWatch(this);
    setWindowTitle(QStringLiteral("Maintain Category Details"));
    m_binder = new zt::RowBinder(m_row, this);

    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("categoryNameEdit"));
    m_binder->bindText(m_nameBox, QStringLiteral("CATEGORY"), QStringLiteral("Category Name"));
    auto* nameLabel = new QLabel(QStringLiteral("Category &Name:"), this);
    nameLabel->setBuddy(m_nameBox);

    m_pictureBox = new QLineEdit(this);
    m_pictureBox->setObjectName(QStringLiteral("pictureEdit"));
    m_binder->bindText(m_pictureBox, QStringLiteral("PICFILE"), QStringLiteral("Picture"));
    auto* pictureLabel = new QLabel(QStringLiteral("&Picture:"), this);
    pictureLabel->setBuddy(m_pictureBox);
    QPushButton* choosePictureButton = pickerButton("spdCatPic", this);
    connect(choosePictureButton, &QPushButton::clicked, this, &CategoryEditor::choosePicture);

    auto* top = new QGridLayout;
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(m_nameBox, 0, 1, 1, 2);
    top->addWidget(pictureLabel, 1, 0);
    top->addWidget(m_pictureBox, 1, 1);
    top->addWidget(choosePictureButton, 1, 2);
    top->setColumnStretch(1, 1);

    // The retail and reseller columns: two inserts and the text about the category each.
    static const char* const boxNames[4] = {"dbtxtNHtml1", "dbtxtNHtml2", "dbtxtRHtml1", "dbtxtRHtml2"};
    static const char* const pickerNames[4] = {"spdNHtml1", "spdNHtml2", "spdRHtml1", "spdRHtml2"};
    static const char* const fields[4] = {"NHTML1", "NHTML2", "RHTML1", "RHTML2"};
    QGroupBox* columns[2] = {new QGroupBox(QStringLiteral(" Retail"), this),
                             new QGroupBox(QStringLiteral(" ReSeller"), this)};
    // The three name arrays are indexed in parallel by which = side * 2 + i: 0 and 1 are retail
    // top and bottom, 2 and 3 are reseller top and bottom.
    for (int side = 0; side < 2; ++side) {
        QGroupBox* group = columns[side];
        group->setObjectName(QLatin1String(side == 0 ? "retailBox" : "resellerBox"));
        auto* grid = new QGridLayout(group);
        for (int i = 0; i < 2; ++i) {
            // For example, side 1 with i 0 gives 2, which binds the "RHTML1" field and the
            // "spdRHtml1" picker.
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
            // which is captured by value, so each picker passes its own slot to chooseInsertFile.
            connect(picker, &QPushButton::clicked, this, [this, which] { chooseInsertFile(which); });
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
        auto* aboutLabel = new QLabel(QStringLiteral("About Category:"), group);
        aboutLabel->setBuddy(memo);
        grid->addWidget(aboutLabel, 2, 0, 1, 3);
        grid->addWidget(memo, 3, 0, 1, 3);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(3, 1);
        (side == 0 ? m_retailAboutBox : m_resellerAboutBox) = memo;
    }
    auto* sides = new QHBoxLayout;
    sides->addWidget(columns[0]);
    sides->addWidget(columns[1]);

    m_problemLabel = new QLabel(this);
    m_problemLabel->setObjectName(QStringLiteral("problemLabel"));
    m_binder->showProblemsIn(m_problemLabel);

    m_cancelButton = new QPushButton(QStringLiteral("&Cancel Changes"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    m_acceptButton = new QPushButton(QStringLiteral("&Accept Changes"), this);
    m_acceptButton->setObjectName(QStringLiteral("acceptButton"));
    m_acceptButton->setDefault(true);
    connect(m_cancelButton, &QPushButton::clicked, this, &CategoryEditor::cancel);
    connect(m_acceptButton, &QPushButton::clicked, this, &CategoryEditor::saveAndClose);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_problemLabel, 1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_acceptButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(sides, 1);
    layout->addLayout(buttons);
    resize(760, 440);

    // Loading happens after every widget is bound, so each one receives its field's value from the
    // row.
    m_binder->load();
    m_nameBox->setFocus();
}

// An empty name means the picker was cancelled, and the box is left alone. The binder may refuse
// the text; its reason is shown as an error.
void CategoryEditor::putPickedName(QLineEdit* box, const QString& name)
{
    if (name.isEmpty())
        return;
    QString why;
    if (!m_binder->setText(box, name, &why))
        m_messages.error(why);
}

void CategoryEditor::choosePicture()
{
    putPickedName(m_pictureBox, zt::pickThumbnail(m_data.paths(), m_data.currentListDir(), this));
}

void CategoryEditor::chooseInsertFile(int which)
{
    // Keeps the index within the four entries of m_html.
    if (which < 0 || which > 3)
        return;
    putPickedName(m_html[which], zt::pickInsertFile(m_data.paths(), m_data.currentListDir(), this));
}

// The checks run in a fixed order, and each failure leaves the dialog open: bound-field problems
// (focus moves to the first bad widget), then an empty name, then a name already in use, then the
// user's confirmation.
void CategoryEditor::saveAndClose()
{
    QString why;
    if (QWidget* bad = m_binder->firstProblem(&why)) {
        m_messages.error(why);
        bad->setFocus();
        return;
    }
    const QString name = m_nameBox->text().trimmed();
    if (name.isEmpty()) {
        m_messages.error(QStringLiteral("Category Must have a Name"));
        m_nameBox->setFocus();
        return;
    }
    // A new row has no identifier yet and is compared with every category.
    std::optional<qint64> self;
    // An edited row passes its own identifier so that keeping its current name is not reported as
    // a duplicate.
    if (m_row.state() == zt::Table::State::Edit)
        self = m_row.integer(zt::field::CategoryId);
    QString error;
    const auto taken = zt::CatalogueStatements::categoryNameTaken(m_data, name, self, &error);
    // An empty result means the lookup failed, not that the name is free; its error is shown
    // instead.
    if (!taken) {
        m_messages.error(error);
        return;
    }
    if (*taken) {
        m_messages.error(QStringLiteral("Category Already Exists"));
        m_nameBox->setFocus();
        return;
    }
    if (!m_messages.question(QStringLiteral("Update Changes?")))
        return;
    // This calls the base done directly. The override's discard prompt would skip an accepted
    // result anyway.
    QDialog::done(QDialog::Accepted);
}

void CategoryEditor::cancel()
{
    // reject goes through the overridden done, so the discard prompt applies here too.
    reject();
}

void CategoryEditor::done(int result)
{
    // Escape and the cancel button both come here; only "Discard Changes" leaves.
    if (result != QDialog::Accepted && m_changes->changed() &&
        !m_messages.confirm(QStringLiteral("Really Cancel Changes?"), QStringLiteral("Discard Changes")))
        return;
    // This is reached when the result is Accepted, when the form is unchanged, or when the user
    // chooses "Discard Changes". Otherwise the dialog stays open with its edits.
    QDialog::done(result);
}
