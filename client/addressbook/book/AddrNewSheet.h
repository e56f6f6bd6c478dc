// The card sheet: four pages (basic, personal, home, company) that show
// and collect the 34 values of one address card. The sheet validates
// nothing; the card list checks what comes back. Window thread.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "client/addressbook/book/AddressCard.h"
#include "platform/mfc/DateTimeExchange.h"
#include "platform/mfc/Mfc.h"

// One edit of a page: its control, its label control and the label's string
// (0: the template's own text), and the card attribute it shows.
struct AddrField {
    int edit;
    int label;
    UINT text;
    int field;
};

// The edits of a page and the texts they exchange.
class AddrFieldSet {
  public:
    explicit AddrFieldSet(std::span<const AddrField> fields);
    void exchange(CDataExchange* dx);
    void loadLabels(CWnd* page) const;
    void put(const addressbook::CardValues& card);
    void take(addressbook::CardValues* card) const;

  private:
    std::span<const AddrField> m_fields;
    std::vector<CString> m_values;
};

class CAddrBasicPage : public CXTResizePropertyPage {
  public:
    CAddrBasicPage();
    AddrFieldSet m_fields;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class CAddrPersonalPage : public CXTResizePropertyPage {
  public:
    CAddrPersonalPage();
    AddrFieldSet m_fields;
    CString m_sex;
    // Null: no birthday.
    COleDateTime m_birthDay;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class CAddrHomePage : public CPropertyPage {
  public:
    CAddrHomePage();
    AddrFieldSet m_fields;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class CAddrCompanyPage : public CXTResizePropertyPage {
  public:
    CAddrCompanyPage();
    AddrFieldSet m_fields;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class CAddrNewSheet : public CPropertySheet {
  public:
    CAddrNewSheet(LPCSTR caption, CWnd* parent, UINT firstPage);

    // The card's values into the pages; an empty BirthDay, or one not of
    // the form "%Y-%m-%d", shows "no date".
    void setCard(const addressbook::CardValues& card);
    // The pages' values: the birthday as "%Y-%m-%d", empty for "no date";
    // an unchanged date keeps the card's own text.
    addressbook::CardValues card() const;

    CAddrBasicPage m_basic;
    CAddrPersonalPage m_personal;
    CAddrHomePage m_home;
    CAddrCompanyPage m_company;

  protected:
    BOOL OnInitDialog() override;

  private:
    std::string m_birthDayText;
    COleDateTime m_birthDayShown;
};
