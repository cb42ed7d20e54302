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

-- Serials an older version stored as they were typed, not in the one form
-- every serial now takes (upper case, half-width, nothing invisible or
-- around it): each such writing (ch_id) under that form (gfch), filled by
-- the upgrade from every table that names a handset. Lookups of a typed
-- serial read its form here, on the index, and so find the handset under
-- whichever writing it was stored. The program writes every serial in its
-- one form and adds nothing here.
CREATE TABLE chxf (
  id    INTEGER PRIMARY KEY,
  gfch  TEXT,
  ch_id TEXT
);
CREATE INDEX idx_chxf_gfch ON chxf (gfch);
CREATE INDEX idx_chxf_ch_id ON chxf (ch_id);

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
  ch_id   TEXT,
  -- What a removal of the row's bill needs to put back as it was: a
  -- receipt row's cost price and goods stock before it, the date the
  -- serial of a row that took it out of stock carried there.
  qcbj    REAL,
  qkcsl   INTEGER,
  qrq     TEXT
);
CREATE INDEX idx_spzhd_spbh_bj ON spzhd (spbh, bj);
CREATE INDEX idx_spzhd_kdrq ON spzhd (kdrq);
CREATE INDEX idx_spzhd_ch_id ON spzhd (ch_id);
CREATE INDEX idx_spzhd_ghs ON spzhd (ghs);
CREATE INDEX idx_spzhd_kh ON spzhd (kh);
CREATE INDEX idx_spzhd_jsr ON spzhd (jsr);

-- Staging rows of the goods pickers; a picker empties its own computer's
-- rows when it opens.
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
  djh     TEXT,
  -- the computer whose picker staged the row; null on rows kept from
  -- before pickers kept their own
  computer TEXT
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
CREATE INDEX idx_ygz_tc_info_dh ON ygz_tc_info (dh);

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
  czy     TEXT,
  -- the computer whose till entered the line; null on lines kept from
  -- before tills kept their own
  computer TEXT
);
CREATE INDEX idx_temp_xsinfo_xsid ON temp_xsinfo (xsid);
-- A till finds the lines it left under any number.
CREATE INDEX idx_temp_xsinfo_computer ON temp_xsinfo (computer, xsid);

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
  bz       TEXT,
  computer TEXT -- the till's computer, as in temp_xsinfo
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

-- The order in which the bills that move stock were saved, across their
-- kinds (bj as in spzhd, "db" transfer, "pd" stocktaking): a removal is
-- judged by what was saved after its bill. A place is never handed out
-- twice, also after the newest bill is removed: a count read against it
-- would otherwise take a later bill for an earlier one.
-- A transfer, count or price protection an older version saved had its
-- place given by the upgrade from what its rows allow; where they allow
-- several, zq is the place of the last bill surely saved before it and zh
-- of the first surely saved after it (null: the place is known).
CREATE TABLE djxh (
  id  INTEGER PRIMARY KEY AUTOINCREMENT,
  bj  TEXT,
  djh TEXT,
  zq  INTEGER,
  zh  INTEGER
);
CREATE INDEX idx_djxh_djh ON djxh (djh, bj);

-- The holdings each removed bill had moved, with the removal's own place in
-- the save order (taken from djxh, kept by no bill) and the place its bill
-- had (0 when it had none). A count read against a book that held the bill
-- before the removal took it out again is stale. A restore notes its own
-- place here too (bj 'hf', no holding): every book read before it is stale.
CREATE TABLE djsc (
  id   INTEGER PRIMARY KEY,
  scxh INTEGER,
  djxh INTEGER,
  bj   TEXT,
  djh  TEXT,
  spbh TEXT,
  ck   TEXT,
  ghs  TEXT
);
CREATE INDEX idx_djsc_holding ON djsc (spbh, ghs, ck, scxh);
CREATE INDEX idx_djsc_bj ON djsc (bj, scxh);

-- Every save's own mark: an identity of 128 random bits (as 32 hex digits),
-- written in the save's transaction just before its commit, with its place
-- among the saves (id). A save whose commit lost its answer on the way from
-- a server is settled by looking for its mark once the server answers
-- again: there, it was saved; absent once the connection that sent it is
-- gone, it was not. Nothing else makes such a text, so no other save, no
-- restore and no later run of the server gives it again. Rows are never
-- removed: a restore and the emptying of the data keep them.
CREATE TABLE bcjl (
  id   INTEGER PRIMARY KEY,
  bcid TEXT NOT NULL
);
CREATE INDEX idx_bcjl_bcid ON bcjl (bcid);

-- The parts of a sales return's lines: which returnable line each part was
-- taken from, its supplier, quantity and amount, so that a removal gives
-- back exactly these.
CREATE TABLE xsthjl (
  id     INTEGER PRIMARY KEY,
  tsid   TEXT,
  thmxid INTEGER,
  xsjlid INTEGER,
  ghs    TEXT,
  sl     INTEGER DEFAULT 0,
  zje    REAL DEFAULT 0,
  -- the part's profit and the commission it took back from the salesman
  -- (positive): a returnable line's later returns take back only what its
  -- earlier ones left of what it earned
  lr     REAL,
  gdtcje REAL,
  sjtcje REAL,
  lrtcje REAL,
  ztcje  REAL
);
CREATE INDEX idx_xsthjl_tsid ON xsthjl (tsid);
CREATE INDEX idx_xsthjl_xsjlid ON xsthjl (xsjlid);

-- The sold records of a handset that a receipt bought back from its
-- customer, taken off at its save: its sold-serial row (bm 'xsspinfo') and
-- its returnable row (bm 'xsjl'), each with the id it had there (yid; null
-- for one an upgrade rebuilt from its sale's line). A removal of the receipt
-- puts them back as they were.
CREATE TABLE hgjl (
  id      INTEGER PRIMARY KEY,
  rkid    TEXT,
  bm      TEXT,
  yid     INTEGER,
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
  sl      INTEGER,
  zje     REAL,
  czy     TEXT,
  ghs     TEXT
);
CREATE INDEX idx_hgjl_rkid ON hgjl (rkid);
CREATE INDEX idx_hgjl_ch_id ON hgjl (ch_id);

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
  czy      TEXT,
  -- The newest bill in the save order (djxh.id) when the book quantity was
  -- read: a count of the holding saved after it makes the line stale.
  pdxh     INTEGER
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

-- Scratch list of the employee bill enquiries, brought up to date while
-- they are open, a few bills at a time: one row per bill of the four
-- headers below, with the profit of a sale or sales return summed from the
-- ledger. Its id is the header's id placed in the band of its kind (sales,
-- sales returns, receipts, purchase returns, each 2^40 apart), so that a
-- list ordered by it shows a kind's returns above its bills, newest first,
-- however the rows were written.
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

-- Bills whose row of tempygb must be written again: the triggers below name
-- every bill whose header or ledger rows change, in the transaction that
-- changes them, so that those rows alone are written again instead of years
-- of bills, and the lists read those bills from their headers meanwhile.
CREATE TABLE tempygb_stale (djh TEXT PRIMARY KEY);
-- One row once tempygb holds every bill but those named stale; without it
-- (a new or upgraded file, or a bill saved without a number) tempygb is
-- written whole.
CREATE TABLE tempygb_state (built INTEGER NOT NULL);
-- While a whole writing goes on, in short transactions one after another:
-- the rows of tempygb below this id are written (but those of bills named
-- stale), and no earlier row above it is read.
CREATE TABLE tempygb_fill (upto INTEGER NOT NULL);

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
-- The date and draft key close each of them, so that the saved lines (the
-- dated rows filed under their own number) are read from them alone too.
CREATE INDEX idx_rkinfo_spbh_saved ON rkinfo (spbh, rkid, sl, zje, rkrq, rkid_bak);
CREATE INDEX idx_thinfo_spbh_saved ON thinfo (spbh, thid, sl, zje, thrq, thid_bak);
CREATE INDEX idx_xsinfo_spbh_saved ON xsinfo (spbh, xsid, sl, zje, xsrq, xsid_bak);
CREATE INDEX idx_xsthinfo_spbh_saved ON xsthinfo (spbh, tsid, sl, zje, tsrq, tsid_bak);
-- The sales rankings rank goods items and customers by the quantity sold
-- from these alone, in order, without sorting years of rows (the salesmen's
-- figures over the whole ledger are kept in ygz_tc_jsr, below); they also
-- serve every lookup by goods item, customer or salesman.
CREATE INDEX idx_ygz_tc_info_spbh_sl_lr ON ygz_tc_info (spbh, sl, lr);
CREATE INDEX idx_ygz_tc_info_khmc_sl ON ygz_tc_info (khmc, sl);
CREATE INDEX idx_ygz_tc_info_jsr_sums ON ygz_tc_info (jsr, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje);
CREATE INDEX idx_kcxx_spbh_kcsl_cbj ON kcxx (spbh, kcsl, cbj);
CREATE INDEX idx_spzhd_djh_lr ON spzhd (djh, lr);
-- A removal asks whether a holding moved after its bill's day, or (for a
-- bill in the save order) since the first ledger row saved after it.
CREATE INDEX idx_spzhd_holding ON spzhd (spbh, ck, ghs, kdrq);
CREATE INDEX idx_spzhd_holding_id ON spzhd (spbh, ck, ghs, id);
-- A goods item's last purchase is its newest receipt row, read from the
-- end of this index instead of sorting every receipt of the item.
CREATE INDEX idx_spzhd_spbh_bj_kdrq ON spzhd (spbh, bj, kdrq);
-- The account pages sum each customer's and each supplier's sales and
-- returns from these alone, party by party, as the parties are listed:
-- without them every ledger row of a party is visited in the table.
CREATE INDEX idx_spzhd_kh_bj_zje ON spzhd (kh, bj, zje);
CREATE INDEX idx_spzhd_ghs_bj_zje ON spzhd (ghs, bj, zje);

-- Saved bill lines: each line table above also holds the draft lines of bills
-- still being entered on every computer. The views saved_<line table> (made
-- by the program, src/app/logic/savedlines.cpp, so that an older file gets
-- them too) hold only the rows a save wrote, and every reader of a saved
-- bill's lines goes through them.
--
-- A transfer's draft line keeps the source warehouse it was picked from, so
-- that drafts left from an earlier opening bring their source back with them.
ALTER TABLE dbinfo ADD COLUMN dcck TEXT;

-- A commission row keeps the goods item's rates its amounts were worked out
-- with, so that they can be judged after the rates change.
ALTER TABLE ygz_tc_info ADD COLUMN gdtc REAL;
ALTER TABLE ygz_tc_info ADD COLUMN sjtc REAL;
ALTER TABLE ygz_tc_info ADD COLUMN lrtc REAL;

-- A sales return's line names the returnable line (xsjl) it was picked
-- from, staged and drafted: a sale may hold several of one goods item (from
-- several suppliers, at several prices), and the refund proposed, the stock
-- given back and the line reduced are that one's.
ALTER TABLE templssp ADD COLUMN xsjlid INTEGER;
ALTER TABLE xsthinfo ADD COLUMN xsjlid INTEGER;

-- The point-of-sale checkout that saved a sale (empty for a sales-out bill):
-- an identity of 128 random bits, made by the till before its save begins.
-- Its ticket waits held in the print system under a title naming it until
-- the commit, and is let print only for the sale that carries it. Nothing
-- in the file makes it, so neither a restore, another computer nor a later
-- checkout gives it again. A file of an older version may carry numbers
-- taken from the sequence of jzxh instead.
ALTER TABLE xsd ADD COLUMN jzid TEXT;
CREATE INDEX idx_xsd_jzid ON xsd (jzid) WHERE jzid IS NOT NULL;

-- The bills whose rows of tempygb a change makes stale. A ledger row without
-- a bill number is no bill's profit.
CREATE TRIGGER tempygb_xsd_insert AFTER INSERT ON xsd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT new.xsid WHERE new.xsid IS NOT NULL;
  DELETE FROM tempygb_state WHERE new.xsid IS NULL;
END;
CREATE TRIGGER tempygb_xsd_update AFTER UPDATE OF id,xsid,xsrq,fkfs,xsjsr,khmc,chck,ysje,ys,wsje,czy,bz ON xsd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.xsid WHERE old.xsid IS NOT NULL;
  DELETE FROM tempygb_state WHERE old.xsid IS NULL;
  INSERT OR IGNORE INTO tempygb_stale SELECT new.xsid WHERE new.xsid IS NOT NULL;
  DELETE FROM tempygb_state WHERE new.xsid IS NULL;
END;
CREATE TRIGGER tempygb_xsd_delete AFTER DELETE ON xsd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.xsid WHERE old.xsid IS NOT NULL;
  DELETE FROM tempygb_state WHERE old.xsid IS NULL;
END;
CREATE TRIGGER tempygb_xsthd_insert AFTER INSERT ON xsthd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT new.tsid WHERE new.tsid IS NOT NULL;
  DELETE FROM tempygb_state WHERE new.tsid IS NULL;
END;
CREATE TRIGGER tempygb_xsthd_update AFTER UPDATE OF id,tsid,tsrq,fkfs,tsjsr,khmc,shck,yfje,yf,wfje,czy,bz ON xsthd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.tsid WHERE old.tsid IS NOT NULL;
  DELETE FROM tempygb_state WHERE old.tsid IS NULL;
  INSERT OR IGNORE INTO tempygb_stale SELECT new.tsid WHERE new.tsid IS NOT NULL;
  DELETE FROM tempygb_state WHERE new.tsid IS NULL;
END;
CREATE TRIGGER tempygb_xsthd_delete AFTER DELETE ON xsthd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.tsid WHERE old.tsid IS NOT NULL;
  DELETE FROM tempygb_state WHERE old.tsid IS NULL;
END;
CREATE TRIGGER tempygb_rkd_insert AFTER INSERT ON rkd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT new.rkid WHERE new.rkid IS NOT NULL;
  DELETE FROM tempygb_state WHERE new.rkid IS NULL;
END;
CREATE TRIGGER tempygb_rkd_update AFTER UPDATE OF id,rkid,rkrq,fkfs,rkjsr,ghs,shck,yfje,yf,wfje,czy,bz ON rkd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.rkid WHERE old.rkid IS NOT NULL;
  DELETE FROM tempygb_state WHERE old.rkid IS NULL;
  INSERT OR IGNORE INTO tempygb_stale SELECT new.rkid WHERE new.rkid IS NOT NULL;
  DELETE FROM tempygb_state WHERE new.rkid IS NULL;
END;
CREATE TRIGGER tempygb_rkd_delete AFTER DELETE ON rkd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.rkid WHERE old.rkid IS NOT NULL;
  DELETE FROM tempygb_state WHERE old.rkid IS NULL;
END;
CREATE TRIGGER tempygb_thd_insert AFTER INSERT ON thd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT new.thid WHERE new.thid IS NOT NULL;
  DELETE FROM tempygb_state WHERE new.thid IS NULL;
END;
CREATE TRIGGER tempygb_thd_update AFTER UPDATE OF id,thid,thrq,tkfs,thjsr,ghs,thck,ytje,yt,wtje,czy,bz ON thd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.thid WHERE old.thid IS NOT NULL;
  DELETE FROM tempygb_state WHERE old.thid IS NULL;
  INSERT OR IGNORE INTO tempygb_stale SELECT new.thid WHERE new.thid IS NOT NULL;
  DELETE FROM tempygb_state WHERE new.thid IS NULL;
END;
CREATE TRIGGER tempygb_thd_delete AFTER DELETE ON thd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.thid WHERE old.thid IS NOT NULL;
  DELETE FROM tempygb_state WHERE old.thid IS NULL;
END;
CREATE TRIGGER tempygb_spzhd_insert AFTER INSERT ON spzhd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT new.djh WHERE new.djh IS NOT NULL;
END;
CREATE TRIGGER tempygb_spzhd_update AFTER UPDATE OF djh,lr ON spzhd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.djh WHERE old.djh IS NOT NULL;
  INSERT OR IGNORE INTO tempygb_stale SELECT new.djh WHERE new.djh IS NOT NULL;
END;
CREATE TRIGGER tempygb_spzhd_delete AFTER DELETE ON spzhd BEGIN
  INSERT OR IGNORE INTO tempygb_stale SELECT old.djh WHERE old.djh IS NOT NULL;
END;

-- Each salesman's figures over the whole commission ledger, kept by the
-- triggers below in the transaction of every change, so that the salesman
-- ranking of the whole ledger reads a row per salesman instead of years of
-- ledger rows. n counts his rows (none: no row here). Each amount is kept
-- exactly at every step, however far its rows take it: as whole
-- ten-thousandths _h*10^16 + _w and what a value holds beyond four places
-- (_r, 0 for every amount the program writes). _w stays below 10^16 either
-- way, so that adding a row's figure never passes what an integer holds (the
-- engine would turn it into a REAL and lose ten-thousandths for good); what
-- it carries goes to _h. Summing and taking away again leaves nothing
-- behind, in any order. A value's ten-thousandths are round(x*10000) mended
-- by what x still differs from them: near the top of the range x*10000
-- alone can round to a neighbour.
CREATE TABLE ygz_tc_jsr (
  jsr TEXT PRIMARY KEY,
  n   INTEGER NOT NULL DEFAULT 0,
  sl  INTEGER NOT NULL DEFAULT 0,
  zje_w INTEGER NOT NULL DEFAULT 0, zje_r REAL NOT NULL DEFAULT 0,
  lr_w INTEGER NOT NULL DEFAULT 0, lr_r REAL NOT NULL DEFAULT 0,
  gdtcje_w INTEGER NOT NULL DEFAULT 0, gdtcje_r REAL NOT NULL DEFAULT 0,
  sjtcje_w INTEGER NOT NULL DEFAULT 0, sjtcje_r REAL NOT NULL DEFAULT 0,
  lrtcje_w INTEGER NOT NULL DEFAULT 0, lrtcje_r REAL NOT NULL DEFAULT 0,
  ztcje_w INTEGER NOT NULL DEFAULT 0, ztcje_r REAL NOT NULL DEFAULT 0,
  zje_h INTEGER NOT NULL DEFAULT 0, lr_h INTEGER NOT NULL DEFAULT 0,
  gdtcje_h INTEGER NOT NULL DEFAULT 0, sjtcje_h INTEGER NOT NULL DEFAULT 0,
  lrtcje_h INTEGER NOT NULL DEFAULT 0, ztcje_h INTEGER NOT NULL DEFAULT 0
);
-- A ledger row taken in (k 1) or out (k -1) of its salesman's figures:
-- written to, never read.
CREATE VIEW ygz_tc_jsr_change AS
  SELECT jsr, 0 AS k, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje FROM ygz_tc_info WHERE 0;
CREATE TRIGGER ygz_tc_jsr_add INSTEAD OF INSERT ON ygz_tc_jsr_change WHEN new.jsr IS NOT NULL BEGIN
  INSERT OR IGNORE INTO ygz_tc_jsr (jsr) VALUES (new.jsr);
  UPDATE ygz_tc_jsr SET n=n+new.k,
      sl=sl+new.k*coalesce(new.sl,0),
      zje_h=zje_h+(zje_w+new.k*(cast(round(coalesce(new.zje,0)*10000) as integer)+cast(round((coalesce(new.zje,0)-round(coalesce(new.zje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      zje_w=(zje_w+new.k*(cast(round(coalesce(new.zje,0)*10000) as integer)+cast(round((coalesce(new.zje,0)-round(coalesce(new.zje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      zje_r=zje_r+new.k*(coalesce(new.zje,0)-(cast(round(coalesce(new.zje,0)*10000) as integer)+cast(round((coalesce(new.zje,0)-round(coalesce(new.zje,0)*10000)/10000)*10000) as integer))/10000.0),
      lr_h=lr_h+(lr_w+new.k*(cast(round(coalesce(new.lr,0)*10000) as integer)+cast(round((coalesce(new.lr,0)-round(coalesce(new.lr,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      lr_w=(lr_w+new.k*(cast(round(coalesce(new.lr,0)*10000) as integer)+cast(round((coalesce(new.lr,0)-round(coalesce(new.lr,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      lr_r=lr_r+new.k*(coalesce(new.lr,0)-(cast(round(coalesce(new.lr,0)*10000) as integer)+cast(round((coalesce(new.lr,0)-round(coalesce(new.lr,0)*10000)/10000)*10000) as integer))/10000.0),
      gdtcje_h=gdtcje_h+(gdtcje_w+new.k*(cast(round(coalesce(new.gdtcje,0)*10000) as integer)+cast(round((coalesce(new.gdtcje,0)-round(coalesce(new.gdtcje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      gdtcje_w=(gdtcje_w+new.k*(cast(round(coalesce(new.gdtcje,0)*10000) as integer)+cast(round((coalesce(new.gdtcje,0)-round(coalesce(new.gdtcje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      gdtcje_r=gdtcje_r+new.k*(coalesce(new.gdtcje,0)-(cast(round(coalesce(new.gdtcje,0)*10000) as integer)+cast(round((coalesce(new.gdtcje,0)-round(coalesce(new.gdtcje,0)*10000)/10000)*10000) as integer))/10000.0),
      sjtcje_h=sjtcje_h+(sjtcje_w+new.k*(cast(round(coalesce(new.sjtcje,0)*10000) as integer)+cast(round((coalesce(new.sjtcje,0)-round(coalesce(new.sjtcje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      sjtcje_w=(sjtcje_w+new.k*(cast(round(coalesce(new.sjtcje,0)*10000) as integer)+cast(round((coalesce(new.sjtcje,0)-round(coalesce(new.sjtcje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      sjtcje_r=sjtcje_r+new.k*(coalesce(new.sjtcje,0)-(cast(round(coalesce(new.sjtcje,0)*10000) as integer)+cast(round((coalesce(new.sjtcje,0)-round(coalesce(new.sjtcje,0)*10000)/10000)*10000) as integer))/10000.0),
      lrtcje_h=lrtcje_h+(lrtcje_w+new.k*(cast(round(coalesce(new.lrtcje,0)*10000) as integer)+cast(round((coalesce(new.lrtcje,0)-round(coalesce(new.lrtcje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      lrtcje_w=(lrtcje_w+new.k*(cast(round(coalesce(new.lrtcje,0)*10000) as integer)+cast(round((coalesce(new.lrtcje,0)-round(coalesce(new.lrtcje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      lrtcje_r=lrtcje_r+new.k*(coalesce(new.lrtcje,0)-(cast(round(coalesce(new.lrtcje,0)*10000) as integer)+cast(round((coalesce(new.lrtcje,0)-round(coalesce(new.lrtcje,0)*10000)/10000)*10000) as integer))/10000.0),
      ztcje_h=ztcje_h+(ztcje_w+new.k*(cast(round(coalesce(new.ztcje,0)*10000) as integer)+cast(round((coalesce(new.ztcje,0)-round(coalesce(new.ztcje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      ztcje_w=(ztcje_w+new.k*(cast(round(coalesce(new.ztcje,0)*10000) as integer)+cast(round((coalesce(new.ztcje,0)-round(coalesce(new.ztcje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      ztcje_r=ztcje_r+new.k*(coalesce(new.ztcje,0)-(cast(round(coalesce(new.ztcje,0)*10000) as integer)+cast(round((coalesce(new.ztcje,0)-round(coalesce(new.ztcje,0)*10000)/10000)*10000) as integer))/10000.0)
    WHERE jsr=new.jsr;
  DELETE FROM ygz_tc_jsr WHERE jsr=new.jsr AND n=0;
END;
CREATE TRIGGER ygz_tc_jsr_insert AFTER INSERT ON ygz_tc_info BEGIN
  INSERT INTO ygz_tc_jsr_change VALUES (new.jsr, 1, new.sl, new.zje, new.lr, new.gdtcje, new.sjtcje, new.lrtcje, new.ztcje);
END;
CREATE TRIGGER ygz_tc_jsr_delete AFTER DELETE ON ygz_tc_info BEGIN
  INSERT INTO ygz_tc_jsr_change VALUES (old.jsr, -1, old.sl, old.zje, old.lr, old.gdtcje, old.sjtcje, old.lrtcje, old.ztcje);
END;
CREATE TRIGGER ygz_tc_jsr_update AFTER UPDATE OF jsr,sl,zje,lr,gdtcje,sjtcje,lrtcje,ztcje ON ygz_tc_info BEGIN
  INSERT INTO ygz_tc_jsr_change VALUES (old.jsr, -1, old.sl, old.zje, old.lr, old.gdtcje, old.sjtcje, old.lrtcje, old.ztcje);
  INSERT INTO ygz_tc_jsr_change VALUES (new.jsr, 1, new.sl, new.zje, new.lr, new.gdtcje, new.sjtcje, new.lrtcje, new.ztcje);
END;

-- Each customer's quantity, amount and profit over the whole commission
-- ledger, kept as the salesmen's are above, so that the customer ranking of
-- the whole ledger reads a row per customer instead of years of ledger rows.
CREATE TABLE ygz_tc_kh (
  khmc TEXT PRIMARY KEY,
  n    INTEGER NOT NULL DEFAULT 0,
  sl   INTEGER NOT NULL DEFAULT 0,
  zje_w INTEGER NOT NULL DEFAULT 0, zje_r REAL NOT NULL DEFAULT 0,
  lr_w INTEGER NOT NULL DEFAULT 0, lr_r REAL NOT NULL DEFAULT 0,
  zje_h INTEGER NOT NULL DEFAULT 0, lr_h INTEGER NOT NULL DEFAULT 0
);
-- A ledger row taken in (k 1) or out (k -1) of its customer's figures:
-- written to, never read.
CREATE VIEW ygz_tc_kh_change AS
  SELECT khmc, 0 AS k, sl, zje, lr FROM ygz_tc_info WHERE 0;
CREATE TRIGGER ygz_tc_kh_add INSTEAD OF INSERT ON ygz_tc_kh_change WHEN new.khmc IS NOT NULL BEGIN
  INSERT OR IGNORE INTO ygz_tc_kh (khmc) VALUES (new.khmc);
  UPDATE ygz_tc_kh SET n=n+new.k,
      sl=sl+new.k*coalesce(new.sl,0),
      zje_h=zje_h+(zje_w+new.k*(cast(round(coalesce(new.zje,0)*10000) as integer)+cast(round((coalesce(new.zje,0)-round(coalesce(new.zje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      zje_w=(zje_w+new.k*(cast(round(coalesce(new.zje,0)*10000) as integer)+cast(round((coalesce(new.zje,0)-round(coalesce(new.zje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      zje_r=zje_r+new.k*(coalesce(new.zje,0)-(cast(round(coalesce(new.zje,0)*10000) as integer)+cast(round((coalesce(new.zje,0)-round(coalesce(new.zje,0)*10000)/10000)*10000) as integer))/10000.0),
      lr_h=lr_h+(lr_w+new.k*(cast(round(coalesce(new.lr,0)*10000) as integer)+cast(round((coalesce(new.lr,0)-round(coalesce(new.lr,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      lr_w=(lr_w+new.k*(cast(round(coalesce(new.lr,0)*10000) as integer)+cast(round((coalesce(new.lr,0)-round(coalesce(new.lr,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      lr_r=lr_r+new.k*(coalesce(new.lr,0)-(cast(round(coalesce(new.lr,0)*10000) as integer)+cast(round((coalesce(new.lr,0)-round(coalesce(new.lr,0)*10000)/10000)*10000) as integer))/10000.0)
    WHERE khmc=new.khmc;
  DELETE FROM ygz_tc_kh WHERE khmc=new.khmc AND n=0;
END;
CREATE TRIGGER ygz_tc_kh_insert AFTER INSERT ON ygz_tc_info BEGIN
  INSERT INTO ygz_tc_kh_change VALUES (new.khmc, 1, new.sl, new.zje, new.lr);
END;
CREATE TRIGGER ygz_tc_kh_delete AFTER DELETE ON ygz_tc_info BEGIN
  INSERT INTO ygz_tc_kh_change VALUES (old.khmc, -1, old.sl, old.zje, old.lr);
END;
CREATE TRIGGER ygz_tc_kh_update AFTER UPDATE OF khmc,sl,zje,lr ON ygz_tc_info BEGIN
  INSERT INTO ygz_tc_kh_change VALUES (old.khmc, -1, old.sl, old.zje, old.lr);
  INSERT INTO ygz_tc_kh_change VALUES (new.khmc, 1, new.sl, new.zje, new.lr);
END;

-- Each goods item's quantity, amounts and commission over the whole
-- commission ledger, kept as the salesmen's are above, so that the goods
-- ranking of the whole ledger reads a row per goods item instead of years of
-- ledger rows.
CREATE TABLE ygz_tc_sp (
  spbh TEXT PRIMARY KEY,
  n   INTEGER NOT NULL DEFAULT 0,
  sl  INTEGER NOT NULL DEFAULT 0,
  zje_w INTEGER NOT NULL DEFAULT 0, zje_r REAL NOT NULL DEFAULT 0,
  lr_w INTEGER NOT NULL DEFAULT 0, lr_r REAL NOT NULL DEFAULT 0,
  gdtcje_w INTEGER NOT NULL DEFAULT 0, gdtcje_r REAL NOT NULL DEFAULT 0,
  sjtcje_w INTEGER NOT NULL DEFAULT 0, sjtcje_r REAL NOT NULL DEFAULT 0,
  lrtcje_w INTEGER NOT NULL DEFAULT 0, lrtcje_r REAL NOT NULL DEFAULT 0,
  ztcje_w INTEGER NOT NULL DEFAULT 0, ztcje_r REAL NOT NULL DEFAULT 0,
  zje_h INTEGER NOT NULL DEFAULT 0, lr_h INTEGER NOT NULL DEFAULT 0,
  gdtcje_h INTEGER NOT NULL DEFAULT 0, sjtcje_h INTEGER NOT NULL DEFAULT 0,
  lrtcje_h INTEGER NOT NULL DEFAULT 0, ztcje_h INTEGER NOT NULL DEFAULT 0
);
-- A ledger row taken in (k 1) or out (k -1) of its goods item's figures:
-- written to, never read.
CREATE VIEW ygz_tc_sp_change AS
  SELECT spbh, 0 AS k, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje FROM ygz_tc_info WHERE 0;
CREATE TRIGGER ygz_tc_sp_add INSTEAD OF INSERT ON ygz_tc_sp_change WHEN new.spbh IS NOT NULL BEGIN
  INSERT OR IGNORE INTO ygz_tc_sp (spbh) VALUES (new.spbh);
  UPDATE ygz_tc_sp SET n=n+new.k,
      sl=sl+new.k*coalesce(new.sl,0),
      zje_h=zje_h+(zje_w+new.k*(cast(round(coalesce(new.zje,0)*10000) as integer)+cast(round((coalesce(new.zje,0)-round(coalesce(new.zje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      zje_w=(zje_w+new.k*(cast(round(coalesce(new.zje,0)*10000) as integer)+cast(round((coalesce(new.zje,0)-round(coalesce(new.zje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      zje_r=zje_r+new.k*(coalesce(new.zje,0)-(cast(round(coalesce(new.zje,0)*10000) as integer)+cast(round((coalesce(new.zje,0)-round(coalesce(new.zje,0)*10000)/10000)*10000) as integer))/10000.0),
      lr_h=lr_h+(lr_w+new.k*(cast(round(coalesce(new.lr,0)*10000) as integer)+cast(round((coalesce(new.lr,0)-round(coalesce(new.lr,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      lr_w=(lr_w+new.k*(cast(round(coalesce(new.lr,0)*10000) as integer)+cast(round((coalesce(new.lr,0)-round(coalesce(new.lr,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      lr_r=lr_r+new.k*(coalesce(new.lr,0)-(cast(round(coalesce(new.lr,0)*10000) as integer)+cast(round((coalesce(new.lr,0)-round(coalesce(new.lr,0)*10000)/10000)*10000) as integer))/10000.0),
      gdtcje_h=gdtcje_h+(gdtcje_w+new.k*(cast(round(coalesce(new.gdtcje,0)*10000) as integer)+cast(round((coalesce(new.gdtcje,0)-round(coalesce(new.gdtcje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      gdtcje_w=(gdtcje_w+new.k*(cast(round(coalesce(new.gdtcje,0)*10000) as integer)+cast(round((coalesce(new.gdtcje,0)-round(coalesce(new.gdtcje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      gdtcje_r=gdtcje_r+new.k*(coalesce(new.gdtcje,0)-(cast(round(coalesce(new.gdtcje,0)*10000) as integer)+cast(round((coalesce(new.gdtcje,0)-round(coalesce(new.gdtcje,0)*10000)/10000)*10000) as integer))/10000.0),
      sjtcje_h=sjtcje_h+(sjtcje_w+new.k*(cast(round(coalesce(new.sjtcje,0)*10000) as integer)+cast(round((coalesce(new.sjtcje,0)-round(coalesce(new.sjtcje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      sjtcje_w=(sjtcje_w+new.k*(cast(round(coalesce(new.sjtcje,0)*10000) as integer)+cast(round((coalesce(new.sjtcje,0)-round(coalesce(new.sjtcje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      sjtcje_r=sjtcje_r+new.k*(coalesce(new.sjtcje,0)-(cast(round(coalesce(new.sjtcje,0)*10000) as integer)+cast(round((coalesce(new.sjtcje,0)-round(coalesce(new.sjtcje,0)*10000)/10000)*10000) as integer))/10000.0),
      lrtcje_h=lrtcje_h+(lrtcje_w+new.k*(cast(round(coalesce(new.lrtcje,0)*10000) as integer)+cast(round((coalesce(new.lrtcje,0)-round(coalesce(new.lrtcje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      lrtcje_w=(lrtcje_w+new.k*(cast(round(coalesce(new.lrtcje,0)*10000) as integer)+cast(round((coalesce(new.lrtcje,0)-round(coalesce(new.lrtcje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      lrtcje_r=lrtcje_r+new.k*(coalesce(new.lrtcje,0)-(cast(round(coalesce(new.lrtcje,0)*10000) as integer)+cast(round((coalesce(new.lrtcje,0)-round(coalesce(new.lrtcje,0)*10000)/10000)*10000) as integer))/10000.0),
      ztcje_h=ztcje_h+(ztcje_w+new.k*(cast(round(coalesce(new.ztcje,0)*10000) as integer)+cast(round((coalesce(new.ztcje,0)-round(coalesce(new.ztcje,0)*10000)/10000)*10000) as integer)))/10000000000000000,
      ztcje_w=(ztcje_w+new.k*(cast(round(coalesce(new.ztcje,0)*10000) as integer)+cast(round((coalesce(new.ztcje,0)-round(coalesce(new.ztcje,0)*10000)/10000)*10000) as integer)))%10000000000000000,
      ztcje_r=ztcje_r+new.k*(coalesce(new.ztcje,0)-(cast(round(coalesce(new.ztcje,0)*10000) as integer)+cast(round((coalesce(new.ztcje,0)-round(coalesce(new.ztcje,0)*10000)/10000)*10000) as integer))/10000.0)
    WHERE spbh=new.spbh;
  DELETE FROM ygz_tc_sp WHERE spbh=new.spbh AND n=0;
END;
CREATE TRIGGER ygz_tc_sp_insert AFTER INSERT ON ygz_tc_info BEGIN
  INSERT INTO ygz_tc_sp_change VALUES (new.spbh, 1, new.sl, new.zje, new.lr, new.gdtcje, new.sjtcje, new.lrtcje, new.ztcje);
END;
CREATE TRIGGER ygz_tc_sp_delete AFTER DELETE ON ygz_tc_info BEGIN
  INSERT INTO ygz_tc_sp_change VALUES (old.spbh, -1, old.sl, old.zje, old.lr, old.gdtcje, old.sjtcje, old.lrtcje, old.ztcje);
END;
CREATE TRIGGER ygz_tc_sp_update AFTER UPDATE OF spbh,sl,zje,lr,gdtcje,sjtcje,lrtcje,ztcje ON ygz_tc_info BEGIN
  INSERT INTO ygz_tc_sp_change VALUES (old.spbh, -1, old.sl, old.zje, old.lr, old.gdtcje, old.sjtcje, old.lrtcje, old.ztcje);
  INSERT INTO ygz_tc_sp_change VALUES (new.spbh, 1, new.sl, new.zje, new.lr, new.gdtcje, new.sjtcje, new.lrtcje, new.ztcje);
END;

-- The version of this schema the shop is kept in, one row: a version of the
-- program that finds a later one refuses the shop rather than drop what the
-- later version added.
CREATE TABLE schema_version (version INTEGER NOT NULL);
