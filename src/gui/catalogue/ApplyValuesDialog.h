#pragma once

#include "gui/catalogue/RegistryDialog.h"

class QLineEdit;

// "Apply to - Default Values": the values the apply tool offers (registry fields APTHUMB,
// APBUYPRICE, APURLADDR, APNSPEC, APRSPEC, APBOTH). chooseThumbnailButton picks the thumbnail
// from the list's image files, as the product editor does.
class ApplyValuesDialog : public RegistryDialog {
    Q_OBJECT
public:
    // listDir: the open list's folder relative to the program folder, where the picker starts.
    ApplyValuesDialog(zt::Table& registry, zt::UserMessages& messages, const QString& programDir,
                      const QString& listDir, QWidget* parent = nullptr);

    QPushButton* chooseThumbnailButton() const { return m_chooseThumbnailButton; }
    QLineEdit* thumbnailBox() const { return m_thumbnailBox; }

public slots:
    void chooseThumbnail();

private:
    QString m_programDir;
    QString m_listDir;
    QLineEdit* m_thumbnailBox;
    QPushButton* m_chooseThumbnailButton;
};
