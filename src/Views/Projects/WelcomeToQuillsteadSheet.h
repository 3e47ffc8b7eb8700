#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

// The first-launch welcome: three points about the workspace and four ways
// on. It performs nothing itself: each button calls its action once and the
// presenter decides whether the sheet closes.
class WelcomeToQuillsteadSheet final : public QDialog {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    WelcomeToQuillsteadSheet(bool hasProjects, Action onCreateStarterProject, Action onCreateProject,
                             Action onOpenGuide, Action onDismiss, QWidget *parent = nullptr);

    static QString subtitle(bool hasProjects);
    static QString primaryButtonTitle(bool hasProjects);
    static QString lastButtonTitle(bool hasProjects);

    QPushButton *primaryButton() const { return m_primaryButton; }
    QPushButton *blankProjectButton() const { return m_blankProjectButton; }
    QPushButton *guideButton() const { return m_guideButton; }
    QPushButton *lastButton() const { return m_lastButton; }

private:
    QPushButton *m_primaryButton = nullptr;
    QPushButton *m_blankProjectButton = nullptr;
    QPushButton *m_guideButton = nullptr;
    QPushButton *m_lastButton = nullptr;
};
