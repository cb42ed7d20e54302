-- Every table of the database. Built into the shipped file together with seed.sql.
--
-- Conventions: text and dates are TEXT (dates yyyy-mm-dd); money is REAL, always written
-- rounded to four places; quantities are INTEGER; flags are INTEGER 1/0. Money and
-- quantity columns default to 0 because later statements add to them in place
-- (yf = yf + ...), which must not start from NULL.
-- Uniqueness (names, codes, serials, bill numbers, stock holdings) is kept by the
-- program's checks, which give the operator their own messages, not by constraints;
-- the goods import may also add several items with an empty code.

-- The settings: exactly one row, read and edited in place; never inserted or deleted by the program.
CREATE TABLE baseset (
  id                  INTEGER PRIMARY KEY,
  gs_name             TEXT,
  gs_fr               TEXT,
  gs_dh               TEXT,
  gs_dz               TEXT,
  searchdefault       INTEGER DEFAULT 0,
  spbh_len            INTEGER,
  spbh_first          TEXT,
  spbh_auto           INTEGER DEFAULT 0,
  yggh_len            INTEGER,
  yggh_first          TEXT,
  yggh_auto           INTEGER DEFAULT 0,
  spzl_treeview_width INTEGER,
  isprint_pos         INTEGER DEFAULT 0,
  printtitle1         TEXT,
  printtitle2         TEXT,
  printend1           TEXT,
  printend2           TEXT,
  print_name          TEXT,
  IsPrintSell         INTEGER DEFAULT 0,
  Sellxyinfo          TEXT,
  IsPrintRepair       INTEGER DEFAULT 0,
  Repairxyinfo        TEXT,
  backpath            TEXT,
  LastBackDate        TEXT,
  back_hint           INTEGER DEFAULT 0
);

-- Operators. A new row gets only czy and pass; its permissions stay at the declared 0 until the
-- permission window writes them. Columns follow the permission tree order.
CREATE TABLE operator (
  id                                      INTEGER PRIMARY KEY,
  czy                                     TEXT,
  pass                                    TEXT,
  xtgl_pwd_edit                           INTEGER DEFAULT 0,
  xtgl_user_add                           INTEGER DEFAULT 0,
  xtgl_user_setquxian                     INTEGER DEFAULT 0,
  xtgl_gsxx                               INTEGER DEFAULT 0,
  xtgl_printinfo                          INTEGER DEFAULT 0,
  xtgl_bhgz_set                           INTEGER DEFAULT 0,
  jbsz_ghssz                              INTEGER DEFAULT 0,
  jbsz_khsz                               INTEGER DEFAULT 0,
  jbsz_ygsz                               INTEGER DEFAULT 0,
  jbsz_cksz                               INTEGER DEFAULT 0,
  jbsz_yssz                               INTEGER DEFAULT 0,
  jbsz_jldwsz                             INTEGER DEFAULT 0,
  cggl_cgrk                               INTEGER DEFAULT 0,
  cggl_cgrk_addnew                        INTEGER DEFAULT 0,
  cggl_cgrk_manage                        INTEGER DEFAULT 0,
  cggl_cgrk_manage_fukuan                 INTEGER DEFAULT 0,
  cggl_cgrk_manage_delete                 INTEGER DEFAULT 0,
  cggl_cgrk_manage_designer_single        INTEGER DEFAULT 0,
  cggl_cgrk_manage_designer_all           INTEGER DEFAULT 0,
  cggl_cgth                               INTEGER DEFAULT 0,
  cggl_cgth_manage                        INTEGER DEFAULT 0,
  cggl_cgth_manage_tuikuan                INTEGER DEFAULT 0,
  cggl_cgth_manage_delete                 INTEGER DEFAULT 0,
  cggl_cgth_manage_designer_single        INTEGER DEFAULT 0,
  cggl_cgth_manage_designer_all           INTEGER DEFAULT 0,
  xsgl_xsck                               INTEGER DEFAULT 0,
  xsgl_xsck_manage                        INTEGER DEFAULT 0,
  xsgl_xsck_manage_shoukuan               INTEGER DEFAULT 0,
  xsgl_xsck_manage_delete                 INTEGER DEFAULT 0,
  xsgl_xsck_manage_designer_single        INTEGER DEFAULT 0,
  xsgl_xsck_manage_designer_all           INTEGER DEFAULT 0,
  xsgl_xsck_pos                           INTEGER DEFAULT 0,
  xsgl_xsck_pos_sz                        INTEGER DEFAULT 0,
  xsgl_xsth                               INTEGER DEFAULT 0,
  xsgl_xsth_manage                        INTEGER DEFAULT 0,
  xsgl_xsth_manage_fukuan                 INTEGER DEFAULT 0,
  xsgl_xsth_manage_delete                 INTEGER DEFAULT 0,
  xsgl_xsth_manage_designer_single        INTEGER DEFAULT 0,
  xsgl_xsth_manage_designer_all           INTEGER DEFAULT 0,
  jbsz_spzl                               INTEGER DEFAULT 0,
  jbsz_spzl_addnew                        INTEGER DEFAULT 0,
  jbsz_spzl_edit                          INTEGER DEFAULT 0,
  jbsz_spzl_delete                        INTEGER DEFAULT 0,
  jbsz_spzl_report_designer               INTEGER DEFAULT 0,
  jbsz_spzl_in_Excel                      INTEGER DEFAULT 0,
  jbsz_spzl_setTc                         INTEGER DEFAULT 0,
  jbsz_spzl_view_ch                       INTEGER DEFAULT 0,
  jbsz_spzl_setgrid                       INTEGER DEFAULT 0,
  jbsz_spzl_savegrid                      INTEGER DEFAULT 0,
  jbsz_spzl_addlb                         INTEGER DEFAULT 0,
  jbsz_spzl_editlb                        INTEGER DEFAULT 0,
  jbsz_spzl_deletelb                      INTEGER DEFAULT 0,
  ckgl_kcdb                               INTEGER DEFAULT 0,
  ckgl_kcdb_manage                        INTEGER DEFAULT 0,
  ckgl_kcdb_manage_delete                 INTEGER DEFAULT 0,
  ckgl_kcdb_manage_designer_dbd           INTEGER DEFAULT 0,
  ckgl_kcdb_manage_designer_dbdhz         INTEGER DEFAULT 0,
  ckgl_kcdb_manage_designer_dbdinfo       INTEGER DEFAULT 0,
  ckgl_kcpd                               INTEGER DEFAULT 0,
  ckgl_kcpd_manage                        INTEGER DEFAULT 0,
  ckgl_kcpd_manage_delete                 INTEGER DEFAULT 0,
  ckgl_kcpd_manage_designer_pdd           INTEGER DEFAULT 0,
  ckgl_kcpd_manage_designer_pddhz         INTEGER DEFAULT 0,
  ckgl_kcpd_manage_designer_pddinfo       INTEGER DEFAULT 0,
  ckgl_kctj                               INTEGER DEFAULT 0,
  ckgl_kctj_cbj                           INTEGER DEFAULT 0,
  ckgl_kctj_report_Designer               INTEGER DEFAULT 0,
  ckgl_kcalert                            INTEGER DEFAULT 0,
  ckgl_kcalert_edit                       INTEGER DEFAULT 0,
  ckgl_kcalert_Designer                   INTEGER DEFAULT 0,
  ckgl_chsearch                           INTEGER DEFAULT 0,
  ckgl_chsearch_Designer                  INTEGER DEFAULT 0,
  jbfl_ghsjb                              INTEGER DEFAULT 0,
  jbfl_ghsfl                              INTEGER DEFAULT 0,
  jbfl_ghsjb_info                         INTEGER DEFAULT 0,
  jbfl_ghsjb_info_designer                INTEGER DEFAULT 0,
  jbfl_ghsfl_info                         INTEGER DEFAULT 0,
  jbfl_ghsfl_info_designer                INTEGER DEFAULT 0,
  jbfl_ghsjbfl_manage                     INTEGER DEFAULT 0,
  jbfl_ghsjbfl_manage_tk                  INTEGER DEFAULT 0,
  jbfl_ghsjbfl_manage_delete              INTEGER DEFAULT 0,
  jbfl_ghsjbfl_manage_designer_single_jbd INTEGER DEFAULT 0,
  jbfl_ghsjbfl_manage_designer_single_fld INTEGER DEFAULT 0,
  jbfl_ghsjbfl_manage_designer_all        INTEGER DEFAULT 0,
  jbfl_khjb                               INTEGER DEFAULT 0,
  jbfl_khfl                               INTEGER DEFAULT 0,
  jbfl_khjb_info                          INTEGER DEFAULT 0,
  jbfl_khjb_info_designer                 INTEGER DEFAULT 0,
  jbfl_khfl_info                          INTEGER DEFAULT 0,
  jbfl_khfl_info_designer                 INTEGER DEFAULT 0,
  jbfl_khjbfl_manage                      INTEGER DEFAULT 0,
  jbfl_khjbfl_manage_fk                   INTEGER DEFAULT 0,
  jbfl_khjbfl_manage_delete               INTEGER DEFAULT 0,
  jbfl_khjbfl_manage_designer_single_jbd  INTEGER DEFAULT 0,
  jbfl_khjbfl_manage_designer_single_fld  INTEGER DEFAULT 0,
  jbfl_khjbfl_manage_designer_all         INTEGER DEFAULT 0,
  cwgl_yggzjc                             INTEGER DEFAULT 0,
  cwgl_yggzjc_gzb                         INTEGER DEFAULT 0,
  cwgl_yggzjc_addjc                       INTEGER DEFAULT 0,
  cwgl_yggzjc_jcsearch                    INTEGER DEFAULT 0,
  cwgl_yggzjc_delgzb                      INTEGER DEFAULT 0,
  cwgl_yggzjc_gzmxinfo                    INTEGER DEFAULT 0,
  cwgl_yggzjc_gzmxinfo_designer           INTEGER DEFAULT 0,
  cwgl_xsyjtc                             INTEGER DEFAULT 0,
  cwgl_xsyjtc_designer                    INTEGER DEFAULT 0,
  cwgl_ghsyfk                             INTEGER DEFAULT 0,
  cwgl_ghsyfk_fk                          INTEGER DEFAULT 0,
  cwgl_ghsyfk_designer_single             INTEGER DEFAULT 0,
  cwgl_ghsyfk_designer_all                INTEGER DEFAULT 0,
  cwgl_ghsytk                             INTEGER DEFAULT 0,
  cwgl_ghsytk_tk                          INTEGER DEFAULT 0,
  cwgl_ghsytk_designer_single             INTEGER DEFAULT 0,
  cwgl_ghsytk_designer_all                INTEGER DEFAULT 0,
  cwgl_khysk                              INTEGER DEFAULT 0,
  cwgl_khysk_sk                           INTEGER DEFAULT 0,
  cwgl_khysk_designer_single              INTEGER DEFAULT 0,
  cwgl_khysk_designer_all                 INTEGER DEFAULT 0,
  cwgl_khyfk                              INTEGER DEFAULT 0,
  cwgl_khyfk_fk                           INTEGER DEFAULT 0,
  cwgl_khyfk_designer_single              INTEGER DEFAULT 0,
  cwgl_khyfk_designer_all                 INTEGER DEFAULT 0,
  jbsz_wxgzlx                             INTEGER DEFAULT 0,
  sjwx_sljs                               INTEGER DEFAULT 0,
  sjwx_sljs_wxsl                          INTEGER DEFAULT 0,
  sjwx_sljs_wxsf                          INTEGER DEFAULT 0,
  sjwx_sljs_qjjs                          INTEGER DEFAULT 0,
  sjwx_sljs_delete                        INTEGER DEFAULT 0,
  sjwx_sljs_designer                      INTEGER DEFAULT 0,
  sjwx_sfinfo                             INTEGER DEFAULT 0,
  sjwx_sfinfo_designer                    INTEGER DEFAULT 0,
  tjcx_ghsbill                            INTEGER DEFAULT 0,
  tjcx_ghsbill_designer_gh_ls             INTEGER DEFAULT 0,
  tjcx_ghsbill_designer_gh_hz             INTEGER DEFAULT 0,
  tjcx_ghsbill_designer_xs_ls             INTEGER DEFAULT 0,
  tjcx_ghsbill_designer_xs_hz             INTEGER DEFAULT 0,
  tjcx_ghsbill_designer_billinfo          INTEGER DEFAULT 0,
  tjcx_cgqk                               INTEGER DEFAULT 0,
  tjcx_cgqk_designer_ls                   INTEGER DEFAULT 0,
  tjcx_cgqk_designer_hz                   INTEGER DEFAULT 0,
  tjcx_ygcg                               INTEGER DEFAULT 0,
  tjcx_jxczhinfo                          INTEGER DEFAULT 0,
  tjcx_jxczhinfo_designer                 INTEGER DEFAULT 0,
  tjcx_khbill                             INTEGER DEFAULT 0,
  tjcx_khbill_designer_xs_ls              INTEGER DEFAULT 0,
  tjcx_khbill_designer_xs_hz              INTEGER DEFAULT 0,
  tjcx_khbill_designer_billinfo           INTEGER DEFAULT 0,
  tjcx_xsqk                               INTEGER DEFAULT 0,
  tjcx_xsqk_designer_ls                   INTEGER DEFAULT 0,
  tjcx_xsqk_designer_hz                   INTEGER DEFAULT 0,
  tjcx_ygxs                               INTEGER DEFAULT 0,
  tjcx_viewch                             INTEGER DEFAULT 0,
  tjcx_viewch_designer                    INTEGER DEFAULT 0,
  tjcx_xsindex                            INTEGER DEFAULT 0,
  tjcx_khindex                            INTEGER DEFAULT 0,
  tjcx_ygindex                            INTEGER DEFAULT 0,
  sjwh_sjbf                               INTEGER DEFAULT 0,
  sjwh_sjhf                               INTEGER DEFAULT 0,
  sjwh_sjys                               INTEGER DEFAULT 0,
  sjwh_sjcsh                              INTEGER DEFAULT 0
);
CREATE INDEX idx_operator_czy ON operator (czy);

-- Colours.
CREATE TABLE ys (
  id   INTEGER PRIMARY KEY,
  ysmc TEXT,
  pyjm TEXT
);
CREATE INDEX idx_ys_ysmc ON ys (ysmc);

-- Units of measure.
CREATE TABLE jldw (
  id   INTEGER PRIMARY KEY,
  dwmc TEXT,
  pyjm TEXT
);
CREATE INDEX idx_jldw_dwmc ON jldw (dwmc);

-- Customers; khmc is the key stored in every other table.
CREATE TABLE khxx (
  id   INTEGER PRIMARY KEY,
  khmc TEXT,
  pyjm TEXT,
  lxr  TEXT,
  dh   TEXT,
  cz   TEXT,
  yhzh TEXT,
  lxdz TEXT,
  bz   TEXT
);
CREATE INDEX idx_khxx_khmc ON khxx (khmc);

-- Suppliers; ghsmc is the key stored in every other table.
CREATE TABLE ghsxx (
  id      INTEGER PRIMARY KEY,
  ghsmc   TEXT,
  pyjm    TEXT,
  lxr     TEXT,
  dh      TEXT,
  cz      TEXT,
  yhzh    TEXT,
  shuihao TEXT,
  lxdz    TEXT,
  bz      TEXT
);
CREATE INDEX idx_ghsxx_ghsmc ON ghsxx (ghsmc);

-- Warehouses; ckmc is the key stored in every other table.
CREATE TABLE ckxx (
  id   INTEGER PRIMARY KEY,
  ckmc TEXT,
  pyjm TEXT,
  fzr  TEXT,
  lxdh TEXT,
  bz   TEXT
);
CREATE INDEX idx_ckxx_ckmc ON ckxx (ckmc);

-- Employees; gh keys the pay tables, xm the bills and commission.
CREATE TABLE ygxx (
  id   INTEGER PRIMARY KEY,
  gh   TEXT,
  xm   TEXT,
  pyjm TEXT,
  xb   TEXT,
  sfzh TEXT,
  zw   TEXT,
  lxdh TEXT,
  zz   TEXT,
  rzrq TEXT,
  jbgz REAL DEFAULT 0,
  btgz REAL DEFAULT 0,
  bz   TEXT
);
CREATE INDEX idx_ygxx_gh ON ygxx (gh);
CREATE INDEX idx_ygxx_xm ON ygxx (xm);

-- Column layout of the goods grid, one row per grid column.
CREATE TABLE fieldshow (
  id         INTEGER PRIMARY KEY,
  table_name TEXT,
  field_name TEXT,
  f_name     TEXT,
  f_width    INTEGER,
  index_id   INTEGER,
  is_show    INTEGER DEFAULT 0
);
CREATE INDEX idx_fieldshow_table_name_index_id ON fieldshow (table_name, index_id);

-- Goods items. zjjj, zjjhrq and cbj stay empty until the first receipt (an empty cbj reads
-- as 0). kcsl is the sum of the stock holdings.
CREATE TABLE kcxx (
  id      INTEGER PRIMARY KEY,
  spbh    TEXT,
  spmc    TEXT,
  pyjm    TEXT,
  peijian TEXT,
  dw      TEXT,
  cd      TEXT,
  bxsj    INTEGER,
  lbmc    TEXT,
  kcsl    INTEGER DEFAULT 0,
  jj      REAL DEFAULT 0,
  sj      REAL DEFAULT 0,
  pfj     REAL DEFAULT 0,
  zjjj    REAL,
  zjjhrq  TEXT,
  cbj     REAL,
  kcsx    INTEGER,
  kcxx    INTEGER,
  gdtc    REAL DEFAULT 0,
  sjtc    REAL DEFAULT 0,
  lrtc    REAL DEFAULT 0,
  bz      TEXT
);
CREATE INDEX idx_kcxx_lbmc ON kcxx (lbmc);

-- Scratch copy of the goods rows selected for printing.
CREATE TABLE kcxx_temp (
  id      INTEGER PRIMARY KEY,
  spbh    TEXT,
  spmc    TEXT,
  pyjm    TEXT,
  peijian TEXT,
  dw      TEXT,
  cd      TEXT,
  bxsj    INTEGER,
  lbmc    TEXT,
  kcsl    INTEGER DEFAULT 0,
  jj      REAL DEFAULT 0,
  sj      REAL DEFAULT 0,
  pfj     REAL DEFAULT 0,
  zjjj    REAL,
  zjjhrq  TEXT,
  cbj     REAL,
  kcsx    INTEGER,
  kcxx    INTEGER,
  gdtc    REAL DEFAULT 0,
  sjtc    REAL DEFAULT 0,
  lrtc    REAL DEFAULT 0,
  bz      TEXT
);

-- Goods categories. id is given by the add dialog (max + 1), not by the database.
CREATE TABLE splb (
  id       INTEGER PRIMARY KEY,
  pid      INTEGER,
  lb_name  TEXT,
  pyjm     TEXT,
  haschild INTEGER DEFAULT 0,
  gdtc     REAL DEFAULT 0,
  sjtc     REAL DEFAULT 0,
  lrtc     REAL DEFAULT 0
);
CREATE INDEX idx_splb_lb_name ON splb (lb_name);
CREATE INDEX idx_splb_pid ON splb (pid);

-- Purchase receipt header; also its own payables book row.
CREATE TABLE rkd (
  id    INTEGER PRIMARY KEY,
  rkid  TEXT,
  rkrq  TEXT,
  ghs   TEXT,
  shck  TEXT,
  fkfs  TEXT,
  yfje  REAL DEFAULT 0,
  yf    REAL DEFAULT 0,
  wfje  REAL DEFAULT 0,
  rkjsr TEXT,
  czy   TEXT,
  bz    TEXT
);
CREATE INDEX idx_rkd_rkid ON rkd (rkid);
CREATE INDEX idx_rkd_rkrq_rkid ON rkd (rkrq, rkid);
CREATE INDEX idx_rkd_ghs ON rkd (ghs);

-- Purchase receipt lines, drafts included (drafts are found by rkid_bak).
CREATE TABLE rkinfo (
  id       INTEGER PRIMARY KEY,
  rkid     TEXT,
  rkid_bak TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  jhj      REAL DEFAULT 0,
  sl       INTEGER DEFAULT 0,
  zje      REAL DEFAULT 0,
  ch_id    TEXT,
  rkrq     TEXT,
  rkjsr    TEXT,
  czy      TEXT,
  ck       TEXT,
  ghs      TEXT
);
CREATE INDEX idx_rkinfo_rkid ON rkinfo (rkid);
CREATE INDEX idx_rkinfo_rkid_bak ON rkinfo (rkid_bak);
CREATE INDEX idx_rkinfo_ch_id ON rkinfo (ch_id);
CREATE INDEX idx_rkinfo_rkrq ON rkinfo (rkrq);

-- Serial numbers in stock, one row per handset.
CREATE TABLE spch (
  id      INTEGER PRIMARY KEY,
  spbh    TEXT,
  spmc    TEXT,
  peijian TEXT,
  ys      TEXT,
  dw      TEXT,
  cd      TEXT,
  ch_id   TEXT,
  rq      TEXT,
  ck      TEXT,
  ghs     TEXT
);
CREATE INDEX idx_spch_ch_id ON spch (ch_id);
CREATE INDEX idx_spch_spbh_ck ON spch (spbh, ck);

-- Stock holdings: one row per goods item, warehouse and supplier (kept so by the saves).
CREATE TABLE sprkinfo (
  id      INTEGER PRIMARY KEY,
  spbh    TEXT,
  spmc    TEXT,
  peijian TEXT,
  ys      TEXT,
  cd      TEXT,
  dw      TEXT,
  rksl    INTEGER DEFAULT 0,
  ck      TEXT,
  ghs     TEXT
);
CREATE INDEX idx_sprkinfo_spbh_ck_ghs ON sprkinfo (spbh, ck, ghs);
CREATE INDEX idx_sprkinfo_ck ON sprkinfo (ck);
CREATE INDEX idx_sprkinfo_ghs ON sprkinfo (ghs);

-- Goods movement ledger, append-only; return rows are negated so sums give net figures.
CREATE TABLE spzhd (
  id      INTEGER PRIMARY KEY,
  bj      TEXT,
  djlx    TEXT,
  djh     TEXT,
  kdrq    TEXT,
  spbh    TEXT,
  spmc    TEXT,
  peijian TEXT,
  ys      TEXT,
  dw      TEXT,
  cd      TEXT,
  dj      REAL DEFAULT 0,
  sl      INTEGER DEFAULT 0,
  zje     REAL DEFAULT 0,
  lr      REAL DEFAULT 0,
  jsr     TEXT,
  czy     TEXT,
  ck      TEXT,
  ghs     TEXT,
  kh      TEXT,
  ch_id   TEXT
);
CREATE INDEX idx_spzhd_spbh_bj ON spzhd (spbh, bj);
CREATE INDEX idx_spzhd_kdrq ON spzhd (kdrq);
CREATE INDEX idx_spzhd_ch_id ON spzhd (ch_id);
CREATE INDEX idx_spzhd_ghs ON spzhd (ghs);
CREATE INDEX idx_spzhd_kh ON spzhd (kh);
CREATE INDEX idx_spzhd_jsr ON spzhd (jsr);

-- Staging rows of the goods pickers, emptied whenever a picker opens.
CREATE TABLE templssp (
  id      INTEGER PRIMARY KEY,
  spbh    TEXT,
  spmc    TEXT,
  peijian TEXT,
  ys      TEXT,
  dw      TEXT,
  cd      TEXT,
  jhj     REAL DEFAULT 0,
  sl      INTEGER DEFAULT 0,
  zje     REAL DEFAULT 0,
  ch_id   TEXT,
  ghs     TEXT,
  jsr     TEXT,
  ckmc    TEXT,
  djh     TEXT
);
CREATE INDEX idx_templssp_spbh ON templssp (spbh);
CREATE INDEX idx_templssp_ch_id ON templssp (ch_id);

-- Purchase return header.
CREATE TABLE thd (
  id    INTEGER PRIMARY KEY,
  thid  TEXT,
  thrq  TEXT,
  ghs   TEXT,
  thck  TEXT,
  tkfs  TEXT,
  ytje  REAL DEFAULT 0,
  yt    REAL DEFAULT 0,
  wtje  REAL DEFAULT 0,
  thjsr TEXT,
  czy   TEXT,
  bz    TEXT
);
CREATE INDEX idx_thd_thid ON thd (thid);
CREATE INDEX idx_thd_thrq_thid ON thd (thrq, thid);
CREATE INDEX idx_thd_ghs ON thd (ghs);

-- Purchase return lines, drafts included.
CREATE TABLE thinfo (
  id       INTEGER PRIMARY KEY,
  thid     TEXT,
  thid_bak TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  dj       REAL DEFAULT 0,
  sl       INTEGER DEFAULT 0,
  zje      REAL DEFAULT 0,
  ch_id    TEXT,
  thrq     TEXT,
  thjsr    TEXT,
  czy      TEXT,
  ck       TEXT,
  ghs      TEXT
);
CREATE INDEX idx_thinfo_thid ON thinfo (thid);
CREATE INDEX idx_thinfo_thid_bak ON thinfo (thid_bak);
CREATE INDEX idx_thinfo_ch_id ON thinfo (ch_id);

-- Sales-out header (also point-of-sale sales); its own receivables book row. Here ys is money.
CREATE TABLE xsd (
  id    INTEGER PRIMARY KEY,
  xsid  TEXT,
  xsrq  TEXT,
  xsjsr TEXT,
  khmc  TEXT,
  chck  TEXT,
  fkfs  TEXT,
  xslx  TEXT,
  ysje  REAL DEFAULT 0,
  ys    REAL DEFAULT 0,
  wsje  REAL DEFAULT 0,
  czy   TEXT,
  bz    TEXT
);
CREATE INDEX idx_xsd_xsid ON xsd (xsid);
CREATE INDEX idx_xsd_xsrq_xsid ON xsd (xsrq, xsid);
CREATE INDEX idx_xsd_khmc ON xsd (khmc);
CREATE INDEX idx_xsd_xsjsr ON xsd (xsjsr);

-- Sales lines, drafts included.
CREATE TABLE xsinfo (
  id       INTEGER PRIMARY KEY,
  xsid     TEXT,
  xsid_bak TEXT,
  xsrq     TEXT,
  xsjsr    TEXT,
  khmc     TEXT,
  chck     TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  dj       REAL DEFAULT 0,
  sl       INTEGER DEFAULT 0,
  zje      REAL DEFAULT 0,
  ch_id    TEXT,
  ghs      TEXT,
  czy      TEXT
);
CREATE INDEX idx_xsinfo_xsid ON xsinfo (xsid);
CREATE INDEX idx_xsinfo_xsid_bak ON xsinfo (xsid_bak);
CREATE INDEX idx_xsinfo_ch_id ON xsinfo (ch_id);
CREATE INDEX idx_xsinfo_xsrq ON xsinfo (xsrq);

-- Serial numbers sold and not returned.
CREATE TABLE xsspinfo (
  id      INTEGER PRIMARY KEY,
  xsid    TEXT,
  xsrq    TEXT,
  xsjsr   TEXT,
  khmc    TEXT,
  chck    TEXT,
  spbh    TEXT,
  spmc    TEXT,
  peijian TEXT,
  ys      TEXT,
  dw      TEXT,
  cd      TEXT,
  ch_id   TEXT,
  dj      REAL DEFAULT 0
);
CREATE INDEX idx_xsspinfo_ch_id ON xsspinfo (ch_id);
CREATE INDEX idx_xsspinfo_xsid ON xsspinfo (xsid);
CREATE INDEX idx_xsspinfo_xsrq ON xsspinfo (xsrq);

-- Returnable sales lines: what a customer can still return.
CREATE TABLE xsjl (
  id      INTEGER PRIMARY KEY,
  xsid    TEXT,
  xsrq    TEXT,
  xsjsr   TEXT,
  khmc    TEXT,
  chck    TEXT,
  spbh    TEXT,
  spmc    TEXT,
  peijian TEXT,
  ys      TEXT,
  dw      TEXT,
  cd      TEXT,
  ch_id   TEXT,
  dj      REAL DEFAULT 0,
  sl      INTEGER DEFAULT 0,
  zje     REAL DEFAULT 0,
  czy     TEXT,
  ghs     TEXT
);
CREATE INDEX idx_xsjl_xsid_spbh ON xsjl (xsid, spbh);
CREATE INDEX idx_xsjl_khmc_spbh ON xsjl (khmc, spbh);
CREATE INDEX idx_xsjl_ch_id ON xsjl (ch_id);

-- Sales return header.
CREATE TABLE xsthd (
  id    INTEGER PRIMARY KEY,
  tsid  TEXT,
  tsrq  TEXT,
  tsjsr TEXT,
  khmc  TEXT,
  shck  TEXT,
  fkfs  TEXT,
  yfje  REAL DEFAULT 0,
  yf    REAL DEFAULT 0,
  wfje  REAL DEFAULT 0,
  czy   TEXT,
  bz    TEXT
);
CREATE INDEX idx_xsthd_tsid ON xsthd (tsid);
CREATE INDEX idx_xsthd_tsrq_tsid ON xsthd (tsrq, tsid);
CREATE INDEX idx_xsthd_khmc ON xsthd (khmc);

-- Sales return lines, drafts included.
CREATE TABLE xsthinfo (
  id       INTEGER PRIMARY KEY,
  tsid     TEXT,
  tsid_bak TEXT,
  tsrq     TEXT,
  thjsr    TEXT,
  czy      TEXT,
  shck     TEXT,
  khmc     TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  dj       REAL DEFAULT 0,
  sl       INTEGER DEFAULT 0,
  zje      REAL DEFAULT 0,
  ch_id    TEXT,
  gmjsr    TEXT,
  chck     TEXT,
  xsid     TEXT
);
CREATE INDEX idx_xsthinfo_tsid ON xsthinfo (tsid);
CREATE INDEX idx_xsthinfo_tsid_bak ON xsthinfo (tsid_bak);
CREATE INDEX idx_xsthinfo_xsid ON xsthinfo (xsid);
CREATE INDEX idx_xsthinfo_ch_id ON xsthinfo (ch_id);

-- Commission ledger, one row per sold or returned line; yf is the month yyyy-mm.
CREATE TABLE ygz_tc_info (
  id      INTEGER PRIMARY KEY,
  yf      TEXT,
  rq      TEXT,
  chck    TEXT,
  jsr     TEXT,
  khmc    TEXT,
  spbh    TEXT,
  spmc    TEXT,
  peijian TEXT,
  ys      TEXT,
  sl      INTEGER DEFAULT 0,
  dj      REAL DEFAULT 0,
  zje     REAL DEFAULT 0,
  lr      REAL DEFAULT 0,
  gdtcje  REAL DEFAULT 0,
  sjtcje  REAL DEFAULT 0,
  lrtcje  REAL DEFAULT 0,
  ztcje   REAL DEFAULT 0,
  dh      TEXT
);
CREATE INDEX idx_ygz_tc_info_yf_jsr ON ygz_tc_info (yf, jsr);
CREATE INDEX idx_ygz_tc_info_rq ON ygz_tc_info (rq);
CREATE INDEX idx_ygz_tc_info_jsr ON ygz_tc_info (jsr);
CREATE INDEX idx_ygz_tc_info_dh ON ygz_tc_info (dh);
CREATE INDEX idx_ygz_tc_info_khmc ON ygz_tc_info (khmc);

-- Point-of-sale working lines, keyed by the sale number only.
CREATE TABLE temp_xsinfo (
  id      INTEGER PRIMARY KEY,
  xsid    TEXT,
  spbh    TEXT,
  spmc    TEXT,
  peijian TEXT,
  ys      TEXT,
  dw      TEXT,
  cd      TEXT,
  dj      REAL DEFAULT 0,
  sl      INTEGER DEFAULT 0,
  zk      REAL DEFAULT 0,
  zje     REAL DEFAULT 0,
  ch_id   TEXT,
  ghs     TEXT,
  jsr     TEXT,
  czy     TEXT
);
CREATE INDEX idx_temp_xsinfo_xsid ON temp_xsinfo (xsid);

-- Held point-of-sale sales; xsrq is the clock text yyyy-mm-dd hh:mm:ss.
CREATE TABLE gdinfo (
  id       INTEGER PRIMARY KEY,
  xsid     TEXT,
  xsrq     TEXT,
  khmc     TEXT,
  spmcinfo TEXT,
  ck       TEXT,
  jsr      TEXT,
  czy      TEXT,
  bz       TEXT
);
CREATE INDEX idx_gdinfo_xsid ON gdinfo (xsid);

-- Stock transfer header.
CREATE TABLE dbd (
  id   INTEGER PRIMARY KEY,
  dbid TEXT,
  dbrq TEXT,
  dcck TEXT,
  drck TEXT,
  jsr  TEXT,
  bz   TEXT,
  czy  TEXT
);
CREATE INDEX idx_dbd_dbid ON dbd (dbid);
CREATE INDEX idx_dbd_dbrq_dbid ON dbd (dbrq, dbid);

-- Stock transfer lines, drafts included.
CREATE TABLE dbinfo (
  id       INTEGER PRIMARY KEY,
  dbid     TEXT,
  dbid_bak TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  ch_id    TEXT,
  sl       INTEGER DEFAULT 0,
  ghs      TEXT,
  dbrq     TEXT,
  jsr      TEXT,
  czy      TEXT
);
CREATE INDEX idx_dbinfo_dbid ON dbinfo (dbid);
CREATE INDEX idx_dbinfo_dbid_bak ON dbinfo (dbid_bak);
CREATE INDEX idx_dbinfo_spbh ON dbinfo (spbh);
CREATE INDEX idx_dbinfo_ch_id ON dbinfo (ch_id);

-- Stocktaking header.
CREATE TABLE pdd (
  id   INTEGER PRIMARY KEY,
  pddh TEXT,
  pdrq TEXT,
  pdck TEXT,
  pdr  TEXT,
  bz   TEXT,
  czy  TEXT
);
CREATE INDEX idx_pdd_pddh ON pdd (pddh);
CREATE INDEX idx_pdd_pdrq_pddh ON pdd (pdrq, pddh);

-- Stocktaking lines, drafts included; the warehouse is the header's pdck.
-- A line also keeps the warehouse it was counted in (ck), so that a draft
-- left from an earlier opening can only be applied there.
CREATE TABLE pddinfo (
  id       INTEGER PRIMARY KEY,
  pddh     TEXT,
  pddh_bak TEXT,
  ck       TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  ghs      TEXT,
  cbj      REAL DEFAULT 0,
  kcsl     INTEGER DEFAULT 0,
  pdsl     INTEGER DEFAULT 0,
  yksl     INTEGER DEFAULT 0,
  ykje     REAL DEFAULT 0,
  pdrq     TEXT,
  pdr      TEXT,
  czy      TEXT
);
CREATE INDEX idx_pddinfo_pddh ON pddinfo (pddh);
CREATE INDEX idx_pddinfo_pddh_bak ON pddinfo (pddh_bak);
CREATE INDEX idx_pddinfo_spbh ON pddinfo (spbh);

-- Running totals per supplier; writers add to them, nothing recomputes them.
CREATE TABLE ghsyfyt (
  id   INTEGER PRIMARY KEY,
  ghs  TEXT,
  yfje REAL DEFAULT 0,
  yf   REAL DEFAULT 0,
  wfje REAL DEFAULT 0,
  ytje REAL DEFAULT 0,
  yt   REAL DEFAULT 0,
  wtje REAL DEFAULT 0
);
CREATE INDEX idx_ghsyfyt_ghs ON ghsyfyt (ghs);

-- Running totals per customer.
CREATE TABLE khysyf (
  id   INTEGER PRIMARY KEY,
  khmc TEXT,
  ysje REAL DEFAULT 0,
  ys   REAL DEFAULT 0,
  wsje REAL DEFAULT 0,
  yfje REAL DEFAULT 0,
  yf   REAL DEFAULT 0,
  wfje REAL DEFAULT 0
);
CREATE INDEX idx_khysyf_khmc ON khysyf (khmc);

-- Payments to suppliers.
CREATE TABLE ghsyfkinfo (
  id   INTEGER PRIMARY KEY,
  fkid TEXT,
  fkrq TEXT,
  ghs  TEXT,
  fkje REAL DEFAULT 0,
  jsr  TEXT,
  czy  TEXT,
  bz   TEXT,
  rkid TEXT
);
CREATE INDEX idx_ghsyfkinfo_fkid ON ghsyfkinfo (fkid);
CREATE INDEX idx_ghsyfkinfo_rkid ON ghsyfkinfo (rkid);
CREATE INDEX idx_ghsyfkinfo_ghs ON ghsyfkinfo (ghs);
CREATE INDEX idx_ghsyfkinfo_fkrq ON ghsyfkinfo (fkrq);
CREATE INDEX idx_ghsyfkinfo_jsr ON ghsyfkinfo (jsr);

-- Refunds from suppliers.
CREATE TABLE ghsytkinfo (
  id   INTEGER PRIMARY KEY,
  tkid TEXT,
  tkrq TEXT,
  ghs  TEXT,
  tkje REAL DEFAULT 0,
  jsr  TEXT,
  czy  TEXT,
  bz   TEXT,
  djid TEXT
);
CREATE INDEX idx_ghsytkinfo_tkid ON ghsytkinfo (tkid);
CREATE INDEX idx_ghsytkinfo_djid ON ghsytkinfo (djid);
CREATE INDEX idx_ghsytkinfo_ghs ON ghsytkinfo (ghs);
CREATE INDEX idx_ghsytkinfo_tkrq ON ghsytkinfo (tkrq);
CREATE INDEX idx_ghsytkinfo_jsr ON ghsytkinfo (jsr);

-- Collections from customers.
CREATE TABLE khyskinfo (
  id   INTEGER PRIMARY KEY,
  skid TEXT,
  skrq TEXT,
  khmc TEXT,
  skje REAL DEFAULT 0,
  jsr  TEXT,
  czy  TEXT,
  bz   TEXT,
  xsid TEXT
);
CREATE INDEX idx_khyskinfo_skid ON khyskinfo (skid);
CREATE INDEX idx_khyskinfo_xsid ON khyskinfo (xsid);
CREATE INDEX idx_khyskinfo_khmc ON khyskinfo (khmc);
CREATE INDEX idx_khyskinfo_skrq ON khyskinfo (skrq);
CREATE INDEX idx_khyskinfo_jsr ON khyskinfo (jsr);

-- Payments to customers.
CREATE TABLE khyfkinfo (
  id   INTEGER PRIMARY KEY,
  fkid TEXT,
  fkrq TEXT,
  khmc TEXT,
  fkje REAL DEFAULT 0,
  jsr  TEXT,
  czy  TEXT,
  bz   TEXT,
  djid TEXT
);
CREATE INDEX idx_khyfkinfo_fkid ON khyfkinfo (fkid);
CREATE INDEX idx_khyfkinfo_djid ON khyfkinfo (djid);
CREATE INDEX idx_khyfkinfo_khmc ON khyfkinfo (khmc);
CREATE INDEX idx_khyfkinfo_fkrq ON khyfkinfo (fkrq);
CREATE INDEX idx_khyfkinfo_jsr ON khyfkinfo (jsr);

-- Supplier refunds-due book, one row per return, price-protection or rebate bill.
CREATE TABLE ghsytk (
  id   INTEGER PRIMARY KEY,
  djlx TEXT,
  djid TEXT,
  kdrq TEXT,
  ghs  TEXT,
  tkfs TEXT,
  ytje REAL DEFAULT 0,
  yt   REAL DEFAULT 0,
  wtje REAL DEFAULT 0,
  jsr  TEXT,
  czy  TEXT,
  bz   TEXT
);
CREATE INDEX idx_ghsytk_djid ON ghsytk (djid);
CREATE INDEX idx_ghsytk_ghs ON ghsytk (ghs);
CREATE INDEX idx_ghsytk_kdrq ON ghsytk (kdrq);
CREATE INDEX idx_ghsytk_jsr ON ghsytk (jsr);

-- Customer payables book, one row per return, price-protection or rebate bill.
CREATE TABLE khyfk (
  id   INTEGER PRIMARY KEY,
  djlx TEXT,
  djid TEXT,
  kdrq TEXT,
  khmc TEXT,
  fkfs TEXT,
  yfje REAL DEFAULT 0,
  yf   REAL DEFAULT 0,
  wfje REAL DEFAULT 0,
  jsr  TEXT,
  czy  TEXT,
  bz   TEXT
);
CREATE INDEX idx_khyfk_djid ON khyfk (djid);
CREATE INDEX idx_khyfk_khmc ON khyfk (khmc);
CREATE INDEX idx_khyfk_kdrq ON khyfk (kdrq);
CREATE INDEX idx_khyfk_jsr ON khyfk (jsr);

-- Combined list of supplier price-protection and rebate bills (a permanent table).
CREATE TABLE ghsjbfldtemp (
  ID    INTEGER PRIMARY KEY,
  djid  TEXT,
  kdrq  TEXT,
  djlx  TEXT,
  ghsmc TEXT,
  tkfs  TEXT,
  ytje  REAL DEFAULT 0,
  yt    REAL DEFAULT 0,
  wtje  REAL DEFAULT 0,
  jsr   TEXT,
  czy   TEXT,
  bz    TEXT
);
CREATE INDEX idx_ghsjbfldtemp_djid ON ghsjbfldtemp (djid);
CREATE INDEX idx_ghsjbfldtemp_ghsmc ON ghsjbfldtemp (ghsmc);
CREATE INDEX idx_ghsjbfldtemp_jsr ON ghsjbfldtemp (jsr);
CREATE INDEX idx_ghsjbfldtemp_kdrq ON ghsjbfldtemp (kdrq);

-- Combined list of customer price-protection and rebate bills (a permanent table).
CREATE TABLE khjbfldtemp (
  ID   INTEGER PRIMARY KEY,
  djid TEXT,
  kdrq TEXT,
  djlx TEXT,
  khmc TEXT,
  fkfs TEXT,
  yfje REAL DEFAULT 0,
  yf   REAL DEFAULT 0,
  wfje REAL DEFAULT 0,
  jsr  TEXT,
  czy  TEXT,
  bz   TEXT
);
CREATE INDEX idx_khjbfldtemp_djid ON khjbfldtemp (djid);
CREATE INDEX idx_khjbfldtemp_khmc ON khjbfldtemp (khmc);
CREATE INDEX idx_khjbfldtemp_jsr ON khjbfldtemp (jsr);
CREATE INDEX idx_khjbfldtemp_kdrq ON khjbfldtemp (kdrq);

-- Supplier price protection header; the amounts live in the combined list and the book.
CREATE TABLE ghsjbd (
  id    INTEGER PRIMARY KEY,
  jbid  TEXT,
  jbrq  TEXT,
  ghsmc TEXT,
  tkfs  TEXT,
  jsr   TEXT,
  bz    TEXT,
  czy   TEXT
);
CREATE INDEX idx_ghsjbd_jbid ON ghsjbd (jbid);
CREATE INDEX idx_ghsjbd_jbrq_jbid ON ghsjbd (jbrq, jbid);
CREATE INDEX idx_ghsjbd_ghsmc ON ghsjbd (ghsmc);

-- Supplier price protection lines, drafts included.
CREATE TABLE ghsjbinfo (
  id       INTEGER PRIMARY KEY,
  djid     TEXT,
  djid_bak TEXT,
  kdrq     TEXT,
  ghsmc    TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  yjj      REAL DEFAULT 0,
  xjj      REAL DEFAULT 0,
  djc      REAL DEFAULT 0,
  sl       INTEGER DEFAULT 0,
  zje      REAL DEFAULT 0,
  jsr      TEXT,
  czy      TEXT
);
CREATE INDEX idx_ghsjbinfo_djid ON ghsjbinfo (djid);
CREATE INDEX idx_ghsjbinfo_djid_bak ON ghsjbinfo (djid_bak);
CREATE INDEX idx_ghsjbinfo_spbh ON ghsjbinfo (spbh);

-- Supplier rebate header; the amounts live in the combined list and the book.
CREATE TABLE ghsfld (
  id    INTEGER PRIMARY KEY,
  flid  TEXT,
  flrq  TEXT,
  ghsmc TEXT,
  tkfs  TEXT,
  jsr   TEXT,
  bz    TEXT,
  czy   TEXT
);
CREATE INDEX idx_ghsfld_flid ON ghsfld (flid);
CREATE INDEX idx_ghsfld_flrq_flid ON ghsfld (flrq, flid);
CREATE INDEX idx_ghsfld_ghsmc ON ghsfld (ghsmc);

-- Supplier rebate lines, drafts included.
CREATE TABLE ghsflinfo (
  id       INTEGER PRIMARY KEY,
  djid     TEXT,
  djid_bak TEXT,
  kdrq     TEXT,
  ghsmc    TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  dj       REAL DEFAULT 0,
  sl       INTEGER DEFAULT 0,
  zje      REAL DEFAULT 0,
  jsr      TEXT,
  czy      TEXT
);
CREATE INDEX idx_ghsflinfo_djid ON ghsflinfo (djid);
CREATE INDEX idx_ghsflinfo_djid_bak ON ghsflinfo (djid_bak);
CREATE INDEX idx_ghsflinfo_spbh ON ghsflinfo (spbh);

-- Customer price protection header; the amounts live in the combined list and the book.
CREATE TABLE khjbd (
  id   INTEGER PRIMARY KEY,
  jbid TEXT,
  jbrq TEXT,
  khmc TEXT,
  fkfs TEXT,
  jsr  TEXT,
  bz   TEXT,
  czy  TEXT
);
CREATE INDEX idx_khjbd_jbid ON khjbd (jbid);
CREATE INDEX idx_khjbd_jbrq_jbid ON khjbd (jbrq, jbid);
CREATE INDEX idx_khjbd_khmc ON khjbd (khmc);

-- Customer price protection lines, drafts included.
CREATE TABLE khjbinfo (
  id       INTEGER PRIMARY KEY,
  djid     TEXT,
  djid_bak TEXT,
  kdrq     TEXT,
  khmc     TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  ysj      REAL DEFAULT 0,
  xsj      REAL DEFAULT 0,
  djc      REAL DEFAULT 0,
  sl       INTEGER DEFAULT 0,
  zje      REAL DEFAULT 0,
  jsr      TEXT,
  czy      TEXT
);
CREATE INDEX idx_khjbinfo_djid ON khjbinfo (djid);
CREATE INDEX idx_khjbinfo_djid_bak ON khjbinfo (djid_bak);
CREATE INDEX idx_khjbinfo_spbh ON khjbinfo (spbh);

-- Customer rebate header; the amounts live in the combined list and the book.
CREATE TABLE khfld (
  id   INTEGER PRIMARY KEY,
  flid TEXT,
  flrq TEXT,
  khmc TEXT,
  fkfs TEXT,
  jsr  TEXT,
  bz   TEXT,
  czy  TEXT
);
CREATE INDEX idx_khfld_flid ON khfld (flid);
CREATE INDEX idx_khfld_flrq_flid ON khfld (flrq, flid);
CREATE INDEX idx_khfld_khmc ON khfld (khmc);

-- Customer rebate lines, drafts included.
CREATE TABLE khflinfo (
  id       INTEGER PRIMARY KEY,
  djid     TEXT,
  djid_bak TEXT,
  kdrq     TEXT,
  khmc     TEXT,
  spbh     TEXT,
  spmc     TEXT,
  peijian  TEXT,
  ys       TEXT,
  dw       TEXT,
  cd       TEXT,
  dj       REAL DEFAULT 0,
  sl       INTEGER DEFAULT 0,
  zje      REAL DEFAULT 0,
  jsr      TEXT,
  czy      TEXT
);
CREATE INDEX idx_khflinfo_djid ON khflinfo (djid);
CREATE INDEX idx_khflinfo_djid_bak ON khflinfo (djid_bak);
CREATE INDEX idx_khflinfo_spbh ON khflinfo (spbh);

-- Repair fault types.
CREATE TABLE wxgzlx (
  id   INTEGER PRIMARY KEY,
  gzmc TEXT,
  pyjm TEXT
);
CREATE INDEX idx_wxgzlx_gzmc ON wxgzlx (gzmc);

-- Repair orders.
CREATE TABLE wxd (
  id      INTEGER PRIMARY KEY,
  wxdh    TEXT,
  sxrq    TEXT,
  sxjsr   TEXT,
  khmc    TEXT,
  lxdh    TEXT,
  spbh    TEXT,
  spmc    TEXT,
  peijian TEXT,
  ys      TEXT,
  sj      REAL DEFAULT 0,
  ch_id   TEXT,
  gmrq    TEXT,
  chck    TEXT,
  gmjsr   TEXT,
  sfgb    TEXT,
  yswxfy  REAL DEFAULT 0,
  gzxx    TEXT,
  wxzt    TEXT,
  sxqk    TEXT,
  bz      TEXT,
  wxzfy   REAL DEFAULT 0,
  qjrq    TEXT,
  qjjsr   TEXT
);
CREATE INDEX idx_wxd_wxdh ON wxd (wxdh);
CREATE INDEX idx_wxd_sxrq_wxdh ON wxd (sxrq, wxdh);
CREATE INDEX idx_wxd_ch_id ON wxd (ch_id);
CREATE INDEX idx_wxd_khmc ON wxd (khmc);

-- Repair charge lines, deleted with their order.
CREATE TABLE wxdinfo (
  id   INTEGER PRIMARY KEY,
  wxdh TEXT,
  wxrq TEXT,
  wxfy REAL DEFAULT 0,
  wxr  TEXT,
  czy  TEXT,
  wxxm TEXT
);
CREATE INDEX idx_wxdinfo_wxdh ON wxdinfo (wxdh);
CREATE INDEX idx_wxdinfo_wxrq ON wxdinfo (wxrq);

-- Payroll totals, at most one row per month (yyyy-mm).
CREATE TABLE ygz (
  id   INTEGER PRIMARY KEY,
  yf   TEXT,
  jbgz REAL DEFAULT 0,
  btgz REAL DEFAULT 0,
  jcje REAL DEFAULT 0,
  tcje REAL DEFAULT 0,
  hjje REAL DEFAULT 0
);
CREATE INDEX idx_ygz_yf ON ygz (yf);

-- Salary lines, one per month and employee number.
CREATE TABLE ygz_info (
  id   INTEGER PRIMARY KEY,
  yf   TEXT,
  gh   TEXT,
  xm   TEXT,
  jbgz REAL DEFAULT 0,
  btgz REAL DEFAULT 0,
  jcje REAL DEFAULT 0,
  tcje REAL DEFAULT 0,
  hjje REAL DEFAULT 0
);
CREATE INDEX idx_ygz_info_yf_gh ON ygz_info (yf, gh);
CREATE INDEX idx_ygz_info_gh ON ygz_info (gh);

-- Bonus (+) and penalty (-) entries; rq is the month of jcrq.
CREATE TABLE ygz_jc_info (
  id   INTEGER PRIMARY KEY,
  rq   TEXT,
  jcrq TEXT,
  gh   TEXT,
  je   REAL DEFAULT 0,
  jcsy TEXT,
  czy  TEXT
);
CREATE INDEX idx_ygz_jc_info_rq_gh ON ygz_jc_info (rq, gh);
CREATE INDEX idx_ygz_jc_info_gh ON ygz_jc_info (gh);
CREATE INDEX idx_ygz_jc_info_jcrq ON ygz_jc_info (jcrq);

-- Scratch list of the employee bill enquiries, rebuilt on every opening.
CREATE TABLE tempygb (
  id   INTEGER PRIMARY KEY,
  djh  TEXT,
  kdrq TEXT,
  djlx TEXT,
  fkfs TEXT,
  jsr  TEXT,
  kh   TEXT,
  ghs  TEXT,
  ck   TEXT,
  ysje REAL DEFAULT 0,
  ys   REAL DEFAULT 0,
  wsje REAL DEFAULT 0,
  lr   REAL DEFAULT 0,
  czy  TEXT,
  bz   TEXT
);
CREATE INDEX idx_tempygb_djh ON tempygb (djh);

-- Point of sale: a serial waits on one working line at a time, whatever the
-- sale; goods with serials from a supplier are sold only by their serials.
CREATE INDEX idx_temp_xsinfo_ch_id ON temp_xsinfo (ch_id);
CREATE INDEX idx_spch_spbh_ghs ON spch (spbh, ghs);

-- Account book searches: the supplier payables book is searched by its
-- receipts' handler like the other books by theirs.
CREATE INDEX idx_rkd_rkjsr ON rkd (rkjsr);

-- Staff pay: generating a month sums each salesman's commission from the
-- index alone, without reading the ledger rows.
CREATE INDEX idx_ygz_tc_info_yf_jsr_ztcje ON ygz_tc_info (yf, jsr, ztcje);

-- Supplier price protection and rebates: the pickers list a supplier's
-- receipt lines over a date range, and the bills first ask whether the
-- supplier has received anything at all.
CREATE INDEX idx_rkinfo_ghs_rkrq ON rkinfo (ghs, rkrq);

-- Stock statistics: the holdings that hold goods, found without walking the
-- sold-out holdings a shop gathers over the years.
CREATE INDEX idx_sprkinfo_rksl ON sprkinfo (rksl);

-- Customer price protection and rebates: the pickers list a customer's
-- sales lines over a date range, and the bills first ask whether the
-- customer has bought anything at all.
CREATE INDEX idx_xsinfo_khmc_xsrq ON xsinfo (khmc, xsrq);

-- Goods summary and employee bill enquiries on years of data: the sums per
-- goods item over every kind of bill line, and each bill's profit from the
-- ledger, are read from the indexes alone instead of visiting each line's
-- row in goods order. They also serve every lookup by goods item (by bill
-- number for the ledger), which needs no index of its own beside them.
CREATE INDEX idx_rkinfo_spbh_rkid_sl_zje ON rkinfo (spbh, rkid, sl, zje);
CREATE INDEX idx_thinfo_spbh_thid_sl_zje ON thinfo (spbh, thid, sl, zje);
CREATE INDEX idx_xsinfo_spbh_xsid_sl_zje ON xsinfo (spbh, xsid, sl, zje);
CREATE INDEX idx_xsthinfo_spbh_tsid_sl_zje ON xsthinfo (spbh, tsid, sl, zje);
CREATE INDEX idx_ygz_tc_info_spbh_lr ON ygz_tc_info (spbh, lr);
CREATE INDEX idx_kcxx_spbh_kcsl_cbj ON kcxx (spbh, kcsl, cbj);
CREATE INDEX idx_spzhd_djh_lr ON spzhd (djh, lr);
