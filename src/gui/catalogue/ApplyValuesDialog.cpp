/*
 * Builds the dialog for the default values the apply tool offers, showing one registry row through
 * the base dialog's field bindings, and lets the thumbnail be chosen with a file picker. The
 * constructor places three text boxes, from addBox with their registry field names, and the
 * thumbnail button on the base dialog's grid, then adds the special check boxes and binds them
 * through m_fields.addCheck. loadFields runs last, after every box and check has been bound.
 */
#include "gui/catalogue/ApplyValuesDialog.h"

#include "core/pricelist/Paths.h"
#include "gui/catalogue/ThumbnailPicker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ApplyValuesDialog::ApplyValuesDialog(zt::Table& registry, zt::UserMessages& messages, const QString& programDir,
                                     const QString& listDir, QWidget* parent)
    : RegistryDialog(registry, messages, QStringLiteral("frmApplyValues"), QStringLiteral("Apply to - Default Values"),
                     parent),
      m_programDir(programDir), m_listDir(listDir)
{
    using Kind = zt::RowFields::Kind;
    QGridLayout* grid = fieldsLayout();
    m_thumbnailBox = addBox(grid, 0, 0, QStringLiteral("dbThumbNail"), QStringLiteral("&ThumbNail:"),
                            QStringLiteral("APTHUMB"), Kind::Text);
    // The picker button goes in column 2 of row 0, beside the thumbnail box that addBox placed in
    // that row.
    m_chooseThumbnailButton = new QPushButton(QStringLiteral("..."), this);
    m_chooseThumbnailButton->setObjectName(QStringLiteral("pickThumbnailButton"));
    m_chooseThumbnailButton->setToolTip(QStringLiteral("Select ThumbNail Image"));
    // With auto-default off, the button does not become the dialog's default button when it has
    // focus, so Enter in a box does not open the picker.
    m_chooseThumbnailButton->setAutoDefault(false);
    connect(m_chooseThumbnailButton, &QPushButton::clicked, this, &ApplyValuesDialog::chooseThumbnail);
    grid->addWidget(m_chooseThumbnailButton, 0, 2);
    addBox(grid, 1, 0, QStringLiteral("dbBuyPrice"), QStringLiteral("&Buy Price:"), QStringLiteral("APBUYPRICE"),
           Kind::TwoPlaces);
    QLineEdit* url = addBox(grid, 2, 0, QStringLiteral("dbURLAddr"), QStringLiteral("&URL Address:"),
                            QStringLiteral("APURLADDR"), Kind::Text);
    url->setMinimumWidth(320);

    // The two side checks are grouped in one box; "Display Both" sits outside it.
    auto* special = new QGroupBox(QStringLiteral("Current Special:"), this);
    special->setObjectName(QStringLiteral("currentSpecialBox"));
    auto* retail = new QCheckBox(QStringLiteral("&Retail"), special);
    retail->setObjectName(QStringLiteral("retailSpecialBox"));
    auto* reseller = new QCheckBox(QStringLiteral("Re&Seller"), special);
    reseller->setObjectName(QStringLiteral("resellerSpecialBox"));
    auto* specialLayout = new QHBoxLayout(special);
    specialLayout->addWidget(retail);
    specialLayout->addWidget(reseller);
    specialLayout->addStretch();
    auto* both = new QCheckBox(QStringLiteral("&Display Both"), this);
    both->setObjectName(QStringLiteral("displayBothBox"));
    // The group box and the Display Both check each span the three columns of label, box and
    // button, in rows 3 and 4 under the text boxes.
    grid->addWidget(special, 3, 0, 1, 3);
    grid->addWidget(both, 4, 0, 1, 3);
    m_fields.addCheck(retail, QStringLiteral("APNSPEC"));
    m_fields.addCheck(reseller, QStringLiteral("APRSPEC"));
    m_fields.addCheck(both, QStringLiteral("APBOTH"));
    loadFields();
}

void ApplyValuesDialog::chooseThumbnail()
{
    // The picker starts in the list folder, found through the program folder's Paths; an empty
    // result leaves the box as it was.
    const QString name = zt::pickThumbnail(zt::Paths(m_programDir), m_listDir, this);
    if (!name.isEmpty())
        m_thumbnailBox->setText(name);
}
