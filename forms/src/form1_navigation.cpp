#include "forms/form1.h"

#include "settings/settings.h"
#include "toolkit/dispatch.h"

namespace lumarin {
namespace {

using toolkit::CallKind;
namespace web_view = toolkit::web_view;

// Each button makes exactly one call on the web view and touches nothing else.
void call(Form1& form, int operation, std::vector<toolkit::Value> args = {}) {
    form.component("WebBrowser1").invoke(operation, CallKind::Method, args);
}

}  // namespace

void Form1::Command1_Click() { call(*this, web_view::GoBack); }
void Form1::Command2_Click() { call(*this, web_view::GoForward); }
void Form1::Command3_Click() { call(*this, web_view::Stop); }
void Form1::Command4_Click() { call(*this, web_view::Refresh2); }

void Form1::Command5_Click() {
    // The whole text as typed: not trimmed, not checked, no scheme added.
    const std::string address = control("Text1").text();
    call(*this, web_view::Navigate, {address});
}

void Form1::Command6_Click() { call(*this, web_view::Navigate, {VideoSiteAddress}); }
void Form1::Command7_Click() { call(*this, web_view::Navigate, {SocialSiteAddress}); }
void Form1::Command8_Click() { call(*this, web_view::GoHome); }

void Form1::Text1_Change() { set_caption(control("Text1").text()); }

}  // namespace lumarin
