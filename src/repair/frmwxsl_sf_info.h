#pragma once
// The repair charge enquiry: the charge lines of every order, or of the
// order in HandOverKey while WxsfInfoForBill is set (from a pick-up
// settlement), with search, print, design and export.
#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"

// The enquiry's configuration as the window opens now: while WxsfInfoForBill
// is set, the order in HandOverKey is part of every query. The window exists
// once at a time, so one configuration, made again at each opening, serves.
const ListConfig& ChargeEnquiryConfig();

class Tfrmwxsl_sf_info : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmwxsl_sf_info(QWidget* parent = nullptr) : ListWindow(ChargeEnquiryConfig(), parent) {}
};

class Tfrmwxsl_sf_info_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    explicit Tfrmwxsl_sf_info_search(Apply apply, QWidget* parent = nullptr);
};
