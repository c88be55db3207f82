/*
 * Builds two tabs. The first holds a combo for the category-frame style and two sample pictures,
 * whose visibility showCategorySample sets from the combo's index. The second holds a radio group
 * with one button and one sample picture per index item of the navigation-style setting entry; the
 * group is bound to that setting through ctx.controls, using the button ids as the index.
 */
#include "gui/shop/AlternativePage.h"

#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettingKeys.h"
#include "gui/shop/SettingControls.h"
#include "gui/shop/ShopFieldRules.h"
#include "gui/shop/ShopForm.h"
#include "gui/shop/StyleSamples.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {

AlternativePage::AlternativePage(ShopPageContext& ctx)
{
    setObjectName(QStringLiteral("alternativePage"));

    ShopForm cat(ctx, QStringLiteral("Alt"), QStringLiteral("CAlternative"));
    m_categoryStyle = cat.combo(QStringLiteral("Category Frames Display Style:"), setting::CategoryDisplayStyle,
                                QStringLiteral("cboAltCatDisplayType"));
    // Each sample goes in column 2 of its own row, and the form's row counter advances. Sample i
    // uses categoryStyleSample(i) and fills slot i of m_categorySamples, which showCategorySample
    // toggles.
    for (int i = 0; i < 2; ++i) {
        QLabel* sample = new QLabel(cat.page);
        sample->setObjectName(i == 0 ? QStringLiteral("imgAltCatStandard") : QStringLiteral("imgAltCatAlt1"));
        sample->setPixmap(categoryStyleSample(i));
        cat.grid->addWidget(sample, cat.row++, 2, Qt::AlignLeft);
        m_categorySamples[size_t(i)] = sample;
    }
    cat.finish();
    // The connection is made after finish(), so index changes from then on refresh the sample
    // pictures.
    connect(m_categoryStyle, &QComboBox::currentIndexChanged, this, &AlternativePage::showCategorySample);
    addTab(cat.page, QStringLiteral("Category Frame Display Types"));

    auto* nav = new QWidget;
    auto* navLayout = new QVBoxLayout(nav);
    navLayout->addWidget(new QLabel(QStringLiteral("Select the Style of Navigation frame you want to use:"), nav));
    auto* group = new QButtonGroup(nav);
    group->setObjectName(QStringLiteral("radNavFrameStyle"));
    auto* samples = new QGridLayout;
    const int e = settingEntry(setting::NavFrameStyle);
    // The entry's indexItems list sets both how many radio buttons there are and their captions.
    const QStringList items = ShopSettingKeys::entries()[size_t(e)].indexItems;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), nav);
        button->setObjectName(QStringLiteral("radNavFrameStyle%1").arg(i));
        // Each button's id is its position in indexItems, so bindIndex maps the setting's index to
        // the matching button.
        group->addButton(button, i);
        auto* picture = new QLabel(nav);
        picture->setObjectName(QStringLiteral("imgNavStyle%1").arg(i + 1));
        picture->setPixmap(navigationStyleSample(i));
        // Buttons are laid out two per row, each with its picture to its right. For example, i = 3
        // goes to row 1, with the button in column 2 and the picture in column 3.
        samples->addWidget(button, i / 2, (i % 2) * 2, Qt::AlignRight);
        samples->addWidget(picture, i / 2, (i % 2) * 2 + 1, Qt::AlignLeft);
    }
    ctx.controls.bindIndex(e, group);
    navLayout->addLayout(samples);
    navLayout->addStretch();
    addTab(nav, QStringLiteral("Navigation Frame Display Types"));
}

void AlternativePage::showCategorySample()
{
    // categorySamplesShown decides, from the combo's index, which of the two sample slots are
    // visible.
    const std::array<bool, 2> shown = categorySamplesShown(m_categoryStyle->currentIndex());
    for (size_t i = 0; i < shown.size(); ++i)
        m_categorySamples[i]->setVisible(shown[i]);
}

} // namespace zt
