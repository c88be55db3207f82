/*
 * Builds and runs the shop generation dialog: file pickers and a colour dialog, ShopColours and
 * ShopCopyModes over one shared SettingControls, nine tab pages built from a single
 * ShopPageContext, a button row and a status line. Settings move between information files and the
 * controls through ShopSettings load and save, and markSaved takes a snapshot of the control
 * values that hasUnsavedChanges compares against; the controls' edited callback keeps the title's
 * modified mark current. Generate and Publish each read a ShopSettings built from the controls as
 * they stand, and Generate writes back into the controls what the run changed. The constructor's
 * order matters: pages before the colour and copy-mode wiring, defaults before the file is loaded,
 * field rules before the saved snapshot.
 */
#include "gui/shop/ShopGenerationWindow.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/publish/PublishTarget.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"
#include "gui/shop/AlternativePage.h"
#include "gui/shop/CategoryPage.h"
#include "gui/shop/CheckoutPage.h"
#include "gui/shop/CompleteOrderPage.h"
#include "gui/shop/NavigationPage.h"
#include "gui/shop/OtherDetailsPage.h"
#include "gui/shop/PublishPage.h"
#include "gui/shop/ScriptPage.h"
#include "gui/shop/ShopFilePage.h"
#include "gui/shop/ShopForm.h"
#include "gui/shop/ShopGeneration.h"
#include "gui/shop/ShopPublishing.h"
#include "gui/shop/ThreeWayQuestion.h"
#include "gui/widgets/PageKeys.h"
#include "gui/widgets/ShellOpen.h"
#include "gui/widgets/WindowPlacement.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <optional>

using zt::SettingControls;
using zt::ShopSide;

namespace {

// The image picker accepts only GIF and JPEG names; the insert picker offers HTML, text or any
// file.
const QString kImageFilter = QStringLiteral("Gif's & Jpegs (*.gif *.jpg *.jpeg)");
const QStringList kInsertFilters = {QStringLiteral("Html Files (*.htm *.html)"), QStringLiteral("Text Files (*.txt)"),
                                    QStringLiteral("All Files (*)")};
const QString kInfoFilter = QStringLiteral("Price List Info File (*.If2)");

} // namespace

ShopGenerationWindow::ShopGenerationWindow(zt::PriceListStore& data, zt::UserMessages& messages,
                                           zt::ThreeWayQuestion& questions, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_data(data), m_messages(messages), m_questions(questions)
{
    setObjectName(QStringLiteral("shopGenerationWindow"));

    // The pickers are built once, owned by the window and handed to the pages through the context;
    // showEvent sets their starting folders.
    m_imageDialog = new QFileDialog(this, QStringLiteral("Image File to Use"));
    m_imageDialog->setObjectName(QStringLiteral("imageDialog"));
    m_imageDialog->setNameFilter(kImageFilter);
    m_imageDialog->setFileMode(QFileDialog::ExistingFile);
    m_imageDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_insertDialog = new QFileDialog(this, QStringLiteral("Html Insert File to Use"));
    m_insertDialog->setObjectName(QStringLiteral("insertDialog"));
    m_insertDialog->setNameFilters(kInsertFilters);
    m_insertDialog->setFileMode(QFileDialog::ExistingFile);
    m_insertDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_colourDialog = new QColorDialog(this);
    m_colourDialog->setObjectName(QStringLiteral("colourDialog"));
    m_colourDialog->setOption(QColorDialog::DontUseNativeDialog);

    // Both helpers take m_controls by reference; it is declared before them in the class, so it is
    // built first and destroyed after them.
    m_colours = std::make_unique<zt::ShopColours>(m_controls, m_colourDialog, this);
    m_copyModes = std::make_unique<zt::ShopCopyModes>(m_controls, questions);
    // These callbacks use m_colours and the title, so they are set only after m_colours exists.
    m_controls.coloursChanged = [this] { m_colours->refresh(); };
    m_controls.edited = [this] { showModified(); };

    // The context holds the window's members and the two pickers, so every page builds into the
    // same controls, colours and copy modes.
    zt::ShopPageContext ctx{m_data, m_messages, m_controls, *m_colours, *m_copyModes, m_imageDialog, m_insertDialog};
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addTab(m_shopFilePage = new zt::ShopFilePage(ctx), QStringLiteral("Shop File"));
    m_pages->addTab(m_navigationPage = new zt::NavigationPage(ctx), QStringLiteral("Navigation Frame"));
    m_pages->addTab(m_categoryPage = new zt::CategoryPage(ctx), QStringLiteral("Category Frames"));
    m_pages->addTab(m_checkoutPage = new zt::CheckoutPage(ctx), QStringLiteral("Checkout Frame"));
    m_pages->addTab(m_completeOrderPage = new zt::CompleteOrderPage(ctx), QStringLiteral("Complete Order Frame"));
    m_pages->addTab(m_scriptPage = new zt::ScriptPage(ctx), QStringLiteral("Cgi Script Setup"));
    m_pages->addTab(m_otherDetailsPage = new zt::OtherDetailsPage(ctx), QStringLiteral("Other Details"));
    m_pages->addTab(m_alternativePage = new zt::AlternativePage(ctx), QStringLiteral("Alternative Settings"));
    m_pages->addTab(m_publishPage = new zt::PublishPage(ctx), QStringLiteral("Publish"));
    // Called once every page has been added to the tabs.
    m_colours->bindCaptionColours();
    zt::switchPagesWithCtrlTab(m_pages);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buildButtonRow());
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);
    // setTabs needs the navigation and checkout pages built; setWindowButtons needs m_buttonRow,
    // filled by buildButtonRow at the layout step above.
    m_copyModes->setTabs(m_pages, m_navigationPage->sides(), m_checkoutPage->sides(), m_checkoutPage->allSidePages());
    m_copyModes->setWindowButtons(m_buttonRow);

    // Fits a 1366 x 768 screen with its task bar; smaller screens get what they have.
    QSize size(1240, 700);
    // Example: with 1280 x 720 available the bound is 1260 x 680, so the window opens at 1240 x
    // 680.
    if (const QScreen* screen = QApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(20, 40));
    resize(size);
    zt::rememberPlacement(this, QStringLiteral("shop"));

    // Every control starts at its setting's default; the list's file then sets what it holds.
    showSettings(zt::ShopSettings());
    // When the list has no default information file, the window keeps every default but still
    // names that file as current, so Save creates it.
    const QString defaults = m_data.listPath(zt::RelPath::DefaultInfoFile);
    if (QFileInfo(defaults).isFile())
        loadInfoFile(defaults);
    // Field rules run before markSaved so any values they set are part of the saved snapshot
    // rather than counted as edits.
    applyFieldRules();
    markSaved(defaults);
}

ShopGenerationWindow::~ShopGenerationWindow() = default;

void ShopGenerationWindow::applyFieldRules()
{
    zt::Table* registry = m_data.registry();
    std::optional<int> taxOption;
    // The tax option is read only when the registry has a current row and the field is not null;
    // otherwise the page gets an empty optional.
    if (registry && registry->row() >= 0 && !registry->isNull(zt::field::TaxOption))
        taxOption = registry->integer(zt::field::TaxOption);
    m_otherDetailsPage->applyTaxOption(taxOption);
    m_scriptPage->applyOrderScript();
    m_publishPage->applyProtocol();
    m_alternativePage->showCategorySample();
}

void ShopGenerationWindow::checkShTaxRate()
{
    m_otherDetailsPage->checkShTaxRate();
}

QWidget* ShopGenerationWindow::buildButtonRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // One entry per button; a null click means the button rejects the dialog.
    struct Button {
        const char* name;
        const char* text;
        const char* hint;
        std::function<void()> click;
    };
    const Button buttons[] = {
        {"cmdGenerate", "&Generate", "Generate the shop's pages", [this] { generateShop(); }},
        {"cmdPublish", "&Publish", "Send the generated shop to the web host (only what changed)",
         [this] { publishShop(); }},
        {"cmdCancel", "&Finish", "Close this window (asks first when settings are not saved)", nullptr},
        {"cmdSave", "&Save", "Save the settings to the information file named in the title",
         [this] { saveSettings(); }},
        {"cmdSaveAs", "Save &As...", "Save the settings to another information file", [this] { saveSettingsAs(); }},
        {"cmdOpen", "&Open", "Open an information file", [this] { openSettings(); }},
        {"btnHelp", "&Help", "Help on this window", [this] { showHelp(); }},
    };
    layout->addStretch();
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), row);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.hint));
        // Without this, the first button would become the dialog's default and Enter in a text box
        // would press it.
        button->setAutoDefault(false);
        // Finish goes through reject, so it asks about unsaved changes like the close button and
        // Escape.
        if (b.click)
            connect(button, &QPushButton::clicked, this, b.click);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(button);
        // The buttons are kept so ShopCopyModes can be given them.
        m_buttonRow.push_back(button);
    }
    return row;
}

// ---- settings and information files -----------------------------------------------------------------------------

zt::ShopSettings ShopGenerationWindow::settings() const
{
    // Starts from the default settings and overlays every value the controls hold.
    zt::ShopSettings s;
    m_controls.store(s);
    return s;
}

void ShopGenerationWindow::showSettings(const zt::ShopSettings& settings)
{
    m_controls.show(settings);
}

bool ShopGenerationWindow::loadInfoFile(const QString& path)
{
    // The settings a load does not read (the checkout inserts) keep what the window holds.
    zt::ShopSettings s = settings();
    QString error;
    bool heldSettings = false;
    // heldSettings reports whether the file had any settings in it; a file without them still
    // loads, showing the defaults.
    if (!s.load(path, &error, &heldSettings)) {
        m_messages.error(error);
        return false;
    }
    // Remembering such a file makes Generate refuse until settings are loaded or saved.
    m_fileWithoutSettings = heldSettings ? QString() : path;
    showSettings(s);
    return true;
}

bool ShopGenerationWindow::saveInfoFile(const QString& path)
{
    QString error;
    if (!settings().save(path, &error)) {
        m_messages.error(error);
        return false;
    }
    // The file just written holds settings, so Generate is allowed again.
    m_fileWithoutSettings.clear();
    return true;
}

void ShopGenerationWindow::markSaved(const QString& file)
{
    m_currentFile = file;
    // The snapshot hasUnsavedChanges compares against.
    m_savedValues = m_controls.values();
    QString listName;
    // The list's name goes into the title only when the registry has a current row and the name is
    // not empty.
    if (zt::Table* registry = m_data.registry(); registry && registry->row() >= 0)
        listName = registry->text(zt::field::ListName);
    // "[*]" is Qt's placeholder, shown as "*" while the window is marked modified.
    QString title = QFileInfo(file).fileName() + QStringLiteral("[*]");
    if (!listName.isEmpty())
        title += QStringLiteral(" - ") + listName;
    setWindowTitle(title + QStringLiteral(" - Zantrove 2001 ") + zt::RelPath::DataVersion +
                   QStringLiteral(" - HTML PriceList Generation"));
    showModified();
}

bool ShopGenerationWindow::hasUnsavedChanges() const
{
    // The snapshot is empty until the first markSaved, so edits the constructor makes while
    // showing settings never count as unsaved.
    return !m_savedValues.empty() && m_controls.values() != m_savedValues;
}

void ShopGenerationWindow::showModified()
{
    setWindowModified(hasUnsavedChanges());
}

bool ShopGenerationWindow::saveSettings()
{
    // A failed save leaves the current file and the snapshot as they were, so the title keeps its
    // modified mark.
    if (!saveInfoFile(m_currentFile))
        return false;
    markSaved(m_currentFile);
    m_status->showMessage(QStringLiteral("Saved"));
    return true;
}

bool ShopGenerationWindow::saveSettingsAs()
{
    // The dialog starts in the list's folder.
    QFileDialog dialog(this, QStringLiteral("Save Information File"), m_data.listPath(), kInfoFilter);
    dialog.setObjectName(QStringLiteral("saveInfoDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets ".IF2" added.
    dialog.setDefaultSuffix(QStringLiteral("IF2"));
    // A cancelled dialog is reported as not saved and leaves the current file unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        m_messages.message(QStringLiteral("Info Has Not Been Saved"));
        return false;
    }
    const QString file = dialog.selectedFiles().constFirst();
    if (!saveInfoFile(file))
        return false;
    markSaved(file);
    m_status->showMessage(QStringLiteral("Saved"));
    return true;
}

bool ShopGenerationWindow::settleUnsavedChanges()
{
    if (hasUnsavedChanges()) {
        const QString text =
            QStringLiteral("The settings have changed since they were last saved to %1.\n\nSave the changes?")
                .arg(QFileInfo(m_currentFile).fileName());
        // Yes returns whether the save worked, so a failed save stops the close or open just as
        // Cancel does; No discards the changes.
        switch (m_questions.askToSave(text)) {
        case zt::ThreeWayQuestion::Answer::Yes: return saveSettings();
        case zt::ThreeWayQuestion::Answer::No: return true;
        case zt::ThreeWayQuestion::Answer::Cancel: return false;
        }
    }
    return true;
}

void ShopGenerationWindow::reject()
{
    if (settleUnsavedChanges())
        QDialog::reject();
}

void ShopGenerationWindow::openSettings()
{
    // Changes are settled before the file dialog, so cancelling here leaves the window as it was.
    if (!settleUnsavedChanges())
        return;
    QFileDialog dialog(this, QStringLiteral("Open Information File"), m_data.listPath(), kInfoFilter);
    dialog.setObjectName(QStringLiteral("openInfoDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("IF2"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    // A failed load (already reported) keeps the previous current file and snapshot; only a
    // successful one reapplies the field rules and becomes the saved state.
    if (loadInfoFile(file)) {
        applyFieldRules();
        markSaved(file);
    }
}

void ShopGenerationWindow::showHelp()
{
    // The window's help page, opened from the list's help folder.
    zt::openInBrowser(QStringLiteral("hlp0400.html"), m_data.paths().native(zt::RelPath::HelpDir), m_messages, this);
}

void ShopGenerationWindow::generateShop()
{
    // A file without settings would have the defaults written over the shop, so the run is refused
    // with an explanation.
    if (!m_fileWithoutSettings.isEmpty()) {
        m_messages.error(zt::ShopSettings::noSettingsText(m_fileWithoutSettings));
        return;
    }
    // s is handed by reference; the run may change it.
    zt::ShopSettings s = settings();
    QString frontPage;
    const bool complete = zt::generateShop(m_data, s, m_messages, this, &frontPage);
    // The run may have reset the reseller folder's name and filled in the click text.
    for (QStringView key : {zt::setting::ResellerFolder, zt::setting::InfoClickText}) {
        const int e = zt::settingEntry(key);
        SettingControls::Value v;
        v.text = s.text(key);
        if (m_controls.value(e).text.trimmed() != v.text)
            m_controls.setValue(e, v);
    }
    // The offer to open the front page is made only after a complete run whose front page exists
    // on disk.
    if (complete && QFileInfo(frontPage).isFile() &&
        m_messages.question(
            QStringLiteral("Open the shop's front page (%1) in the web browser?").arg(QFileInfo(frontPage).fileName())))
        zt::openInBrowser(frontPage, QString(), m_messages, this);
}

void ShopGenerationWindow::publishShop()
{
    const zt::ShopSettings s = settings();
    const zt::PublishTarget target = zt::PublishTarget::fromSettings(s);
    QString password = m_publishPage->password();
    const bool typed = !password.isEmpty();
    // A key protected by a passphrase is unlocked with it, taken as the password is.
    const bool lockedKey = !target.needsPassword() && zt::PublishTarget::keyNeedsPassphrase(target.identityFile);
    const bool needsSecret = target.needsPassword() || lockedKey;
    // A secret is looked for only when the target's settings are complete; otherwise publishing is
    // called with the password as it stands.
    if (target.incompleteText().isEmpty() && needsSecret) {
        // The stored password is used only when nothing was typed on the page.
        if (!typed)
            password = zt::storedPublishPassword(s);
        if (password.isEmpty()) {
            m_messages.error(lockedKey
                                 ? QStringLiteral("Type the passphrase of the key %1 on the Publish page.")
                                       .arg(QDir::toNativeSeparators(target.identityFile))
                                 : QStringLiteral("Type the password for %1 on the Publish page.").arg(target.host));
            // With no secret, the Publish page is shown with its password box focused so the user
            // can type one.
            m_pages->setCurrentWidget(m_publishPage);
            m_publishPage->passwordBox()->setFocus();
            return;
        }
    }
    const zt::PublishResult result = zt::publishShop(m_data, s, password, m_messages, this);
    // A password that worked is kept for the next time, when the user asked for that.
    if (typed && needsSecret && m_publishPage->rememberPassword() && (result.complete || result.filesSent > 0)) {
        QString error;
        if (!zt::storePublishPassword(s, password, &error))
            m_messages.error(QStringLiteral("The password could not be kept in the desktop's secret store: ") + error);
    }
}

void ShopGenerationWindow::showEvent(QShowEvent* event)
{
    // The starting folders are set on every show, so each opening of the pickers starts in the
    // list's image and insert folders.
    m_imageDialog->setDirectory(m_data.listPath(zt::RelPath::ImageDir));
    m_insertDialog->setDirectory(m_data.listPath(zt::RelPath::InsertDir));
    QDialog::showEvent(event);
}

// ---- controls by name -----------------------------------------------------------------------------------------------

QWidget* ShopGenerationWindow::control(const QString& name, ShopSide side) const
{
    // The name is looked up in the catalogue with "{S}" replaced for side.
    return m_controls.control(zt::settingEntry(name, side));
}

QTabWidget* ShopGenerationWindow::navSides() const
{
    return m_navigationPage->sides();
}

QTabWidget* ShopGenerationWindow::checkoutSides() const
{
    return m_checkoutPage->sides();
}

QTabWidget* ShopGenerationWindow::checkoutPages(ShopSide side) const
{
    return m_checkoutPage->sidePages(side);
}

zt::CheckoutTableGrid* ShopGenerationWindow::checkoutGrid(const QString& table) const
{
    return m_checkoutPage->grid(table);
}

namespace zt {

void runShopWindow(PriceListStore& data, UserMessages& messages, QWidget* parent)
{
    // The question helper and the window live only for this call; exec runs the window modally
    // until it is closed.
    QtThreeWayQuestion questions(parent);
    ShopGenerationWindow window(data, messages, questions, parent);
    window.exec();
}

} // namespace zt
