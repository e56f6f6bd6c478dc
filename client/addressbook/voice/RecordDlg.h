// The fax voice prompt dialog: records a prompt from the microphone, plays
// it, or takes an existing WAV file, uploads the file to the fax server and
// asks the server to take it as the prompt ("validatefaxprompt").
//
// Answers arrive on the link's thread; they are copied into a queue and the
// window thread is told by a post, so the controls change only there.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "client/addressbook/voice/Pipe.h"
#include "client/resources/VoiceIds.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/Mfc.h"

class CRecordDlg : public CDialog, public ClientEventListener {
    DECLARE_DYNAMIC(CRecordDlg)
  public:
    explicit CRecordDlg(CWnd* parent = nullptr);
    ~CRecordDlg() override;
    enum { IDD = IDD_RECORD_PROMPT };

    // Makes the account settings' prompt button open this dialog modally.
    static void installAsPromptRecorder();

    void SendValidateFaxPrompt();

    int onDisconnect() override { return 1; }
    // Link thread.
    int onReceive(MCP::Event* event) override;
    int onProcess(MCP::Event* event) override;

    CEdit m_editPath;
    CButton m_btnChoose;
    CButton m_btnRecord;
    CButton m_btnStop;
    CButton m_btnListen;
    CButton m_btnUpload;
    CListBox m_listLines;
    CString m_strPath;

  protected:
    // A copy of an answer for the window thread.
    struct Answer {
        std::string event;
        std::string result;
        int taskId = 0;
    };

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnRecord();
    void OnStop();
    void OnListen();
    void OnChoose();
    void OnUpload();
    LRESULT OnReplyOk(WPARAM, LPARAM);
    LRESULT OnAnswer(WPARAM, LPARAM);

    void handle(const Answer& answer);
    void addLine(const char* text);
    void enableRecording(BOOL idle);

    CPipe m_pipe;
    std::string m_faxUser;
    std::atomic<int> m_taskId{-1};
    std::atomic<int> m_invokeId{0};
    std::string m_uploadName;
    bool m_listening = false;

    std::mutex m_answersLock;
    std::deque<Answer> m_answers;

    DECLARE_MESSAGE_MAP()
};
