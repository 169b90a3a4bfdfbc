#include "app/updates/UpdateAvailableDialog.h"

#include "core/util/MainThread.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

UpdateAvailableDialog::UpdateAvailableDialog(PageOpener openPage, QWidget* parent)
    : QDialog(parent), openPage_(std::move(openPage)) {
    assertMainThread();
    setObjectName(QStringLiteral("updateAvailableDialog"));
    setWindowTitle(tr("Software Update"));
    setMinimumSize(420, 300);

    heading_ = new QLabel(tr("A new version of Kivo is available"), this);
    heading_->setObjectName(QStringLiteral("updateHeading"));
    QFont headingFont = heading_->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    headingFont.setWeight(QFont::DemiBold);
    heading_->setFont(headingFont);

    versions_ = new QLabel(this);
    versions_->setObjectName(QStringLiteral("updateVersions"));
    versions_->setWordWrap(true);
    versions_->setTextFormat(Qt::PlainText);

    auto* notesLabel = new QLabel(tr("Release notes:"), this);
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("updateNotes"));
    notes_->setAccessibleName(tr("Release notes"));
    notes_->setReadOnly(true);
    notesLabel->setBuddy(notes_);

    auto* buttons = new QDialogButtonBox(this);
    openButton_ = buttons->addButton(tr("Open Download Page"), QDialogButtonBox::AcceptRole);
    openButton_->setObjectName(QStringLiteral("openDownloadPageButton"));
    openButton_->setDefault(true);
    QPushButton* later = buttons->addButton(tr("Later"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("laterButton"));
    connect(openButton_, &QPushButton::clicked, this, &UpdateAvailableDialog::openDownloadPage);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(versions_);
    layout->addSpacing(6);
    layout->addWidget(notesLabel);
    layout->addWidget(notes_, 1);
    layout->addWidget(buttons);
}

void UpdateAvailableDialog::showRelease(const FeedRelease& release, const ReleaseVersion& running) {
    assertMainThread();
    QString versions = tr("Kivo %1 is available — you have %2.")
                           .arg(QString::fromStdString(release.version.describe()),
                                QString::fromStdString(running.describe()));
    if (!release.published.empty()) {
        versions +=
            QLatin1Char(' ') + tr("Published %1.").arg(QString::fromStdString(release.published));
    }
    versions_->setText(versions);
    notes_->setPlainText(QString::fromStdString(release.notes));
    downloadUrl_ = release.downloadUrl;
    openButton_->setToolTip(downloadUrl_.toDisplayString());
}

void UpdateAvailableDialog::openDownloadPage() {
    // The feed parser admits only https pages; checked again here because this is where a page
    // leaves the application.
    if (downloadUrl_.scheme() == QLatin1String("https") && openPage_) {
        openPage_(downloadUrl_);
    }
    accept();
}

} // namespace kivo
