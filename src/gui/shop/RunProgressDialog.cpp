/*
 * A base window for long runs: the protected constructor stacks the heading, the file line and the
 * progress bar, which subclasses fill and extend through mainLayout. closeEvent refuses every
 * close request.
 */
#include "gui/shop/RunProgressDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zt {

RunProgressDialog::RunProgressDialog(QWidget* parent, const QString& name, const QString& title,
                                     const QString& headingName)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(name);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    m_heading = new QLabel(this);
    m_heading->setObjectName(headingName);
    m_heading->setWordWrap(true);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("fileLabel"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_heading);
    m_layout->addWidget(m_file);
    m_layout->addWidget(m_bar);
    setMinimumWidth(460);
}

void RunProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the run ends the window
}

} // namespace zt
