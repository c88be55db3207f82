#pragma once

#include <QDialog>

class QPushButton;

// The about box, which is also the splash screen while the registry opens: a borderless
// 432 x 240 window centred on the screen with the product's picture and one "&Ok" button,
// disabled while the box is a splash screen.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // Splash screen: the button is disabled and Escape does nothing.
    void setSplash(bool splash);
    QPushButton* okButton() const { return m_okButton; }

public slots:
    // Escape closes the about box, not the splash screen.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_okButton;
};
