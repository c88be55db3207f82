#pragma once

#include <QWidget>

class QTabWidget;

namespace zt {

class DataModule;
class UserMessages;

// The catalogue window's first page, "Default && Apply Values": the page control
// PageControl3 with the sub-pages "Default Rates", "Apply Values", "Other Tools" and
// "International Settings", showing the open list's registry row read-only, the dialogs
// that change it, and the two bulk tools over the products.
class DefaultsPage : public QWidget {
    Q_OBJECT
public:
    DefaultsPage(DataModule& data, UserMessages& messages, QWidget* parent = nullptr);
    ~DefaultsPage() override;

    // PageControl3.
    QTabWidget* subPages() const { return m_subPages; }
    // Puts the apply tool's selector back to no item (the catalogue window does this when shown).
    void resetApplySelector();

signals:
    void subPageChanged(int index);
    // A dialog's help button: the help file ("hlpMainDefRates.rtf", ...) to show in the help panel.
    void helpTopicRequested(const QString& fileName);

private:
    DataModule& m_data;
    UserMessages& m_messages;
    QTabWidget* m_subPages = nullptr;
};

} // namespace zt
