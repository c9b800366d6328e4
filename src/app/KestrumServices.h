#pragma once
// The frame services over the libraries above the shell: the SMTP account,
// the send manager and its frame, the bubbles.
#include "alerts/EmailFrameWnd.h"
#include "alerts/EmailMan.h"
#include "alerts/SmtpHostInfo.h"
#include "shell/FrameServices.h"

#include <memory>

class CAppSettings;

class CKestrumServices final : public IFrameServices {
public:
    // settings: the program's, handed to the dialogs that show and change them.
    explicit CKestrumServices(CAppSettings& settings);
    ~CKestrumServices() override;

    CEmailSettings& EmailSettings() { return m_emailSettings; }
    CAppSettings& Settings() { return m_settings; }
    CEmailMan& EmailMan() { return *m_emailMan; }
    // The sheet's notification queue, made when it has none yet.
    CEmailViewMan* QueueFor(const CWimbrellTimerView* sheet);

    void AttachFrame(CWnd* frame) override;
    void DetachFrame() override;
    // The password comes later, when the keyring answers (see CEmailSettings).
    void LoadEmailSettings() override { m_emailSettings.Load(CEmailSettings::PasswordRead::Later); }
    void ReadEmailPassword() override { m_emailSettings.ReadPassword(); }
    void SaveEmailSettings() override { m_emailSettings.Save(); }
    void SheetCreated(const CWimbrellTimerView* sheet) override;
    // The sheet's queue and its past alerts go with it.
    void SheetDestroyed(const CWimbrellTimerView* sheet) override;
    int PendingCount() const override { return m_emailMan->GetPendingCount(); }
    void StopQueueMessages() override { m_emailMan->SetClosing(); }
    bool OnQueueTimer(unsigned id) override { return m_emailMan->OnQueueTimer(id); }
    void OnClockSet(int64_t setMs) override { m_emailMan->OnClockSet(setMs); }
    void SendAllAndWait() override;
    void DeleteAllAndCancel() override;
    void DismissAllNotifyBubbles() override;
    // Asked before sending: waits for a password still being read.
    bool IsSmtpConfigurationComplete() override { return AccountToSend().IsComplete(); }
    int ShowEmailAccountDialog(CWnd* parent) override;
    void ShowPopupNotificationSettings(CWnd* parent) override;
    void ShowDefaultAlertSettings(CWnd* parent) override;
    bool OfferKeyToTimer(CWnd* current, UINT key, UINT repeat, UINT flags) override;
    bool IsCountDownTimer(CWnd* wnd) const override;

private:
    // The account once its password has been read (see CEmailSettings).
    CSmtpHostInfo AccountToSend();

    CAppSettings& m_settings;
    CEmailSettings m_emailSettings;
    std::unique_ptr<CEmailMan> m_emailMan;
    std::unique_ptr<CEmailFrameWnd> m_frame;
};
