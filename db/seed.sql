-- Rows the shipped database carries. Every other table starts empty.
--
-- The administrator holds every right and starts with the three-digit initial password
-- (stored encoded). baseset.backpath holds the same three digits in plain text: that
-- value means no backup folder has been chosen yet, so the two must stay in step.

INSERT INTO operator (
  id, czy, pass,
  xtgl_pwd_edit, xtgl_user_add, xtgl_user_setquxian,
  xtgl_gsxx, xtgl_printinfo, xtgl_bhgz_set,
  jbsz_ghssz, jbsz_khsz, jbsz_ygsz,
  jbsz_cksz, jbsz_yssz, jbsz_jldwsz,
  cggl_cgrk, cggl_cgrk_addnew, cggl_cgrk_manage,
  cggl_cgrk_manage_fukuan, cggl_cgrk_manage_delete, cggl_cgrk_manage_designer_single,
  cggl_cgrk_manage_designer_all, cggl_cgth, cggl_cgth_manage,
  cggl_cgth_manage_tuikuan, cggl_cgth_manage_delete, cggl_cgth_manage_designer_single,
  cggl_cgth_manage_designer_all, xsgl_xsck, xsgl_xsck_manage,
  xsgl_xsck_manage_shoukuan, xsgl_xsck_manage_delete, xsgl_xsck_manage_designer_single,
  xsgl_xsck_manage_designer_all, xsgl_xsck_pos, xsgl_xsck_pos_sz,
  xsgl_xsth, xsgl_xsth_manage, xsgl_xsth_manage_fukuan,
  xsgl_xsth_manage_delete, xsgl_xsth_manage_designer_single, xsgl_xsth_manage_designer_all,
  jbsz_spzl, jbsz_spzl_addnew, jbsz_spzl_edit,
  jbsz_spzl_delete, jbsz_spzl_report_designer, jbsz_spzl_in_Excel,
  jbsz_spzl_setTc, jbsz_spzl_view_ch, jbsz_spzl_setgrid,
  jbsz_spzl_savegrid, jbsz_spzl_addlb, jbsz_spzl_editlb,
  jbsz_spzl_deletelb, ckgl_kcdb, ckgl_kcdb_manage,
  ckgl_kcdb_manage_delete, ckgl_kcdb_manage_designer_dbd, ckgl_kcdb_manage_designer_dbdhz,
  ckgl_kcdb_manage_designer_dbdinfo, ckgl_kcpd, ckgl_kcpd_manage,
  ckgl_kcpd_manage_delete, ckgl_kcpd_manage_designer_pdd, ckgl_kcpd_manage_designer_pddhz,
  ckgl_kcpd_manage_designer_pddinfo, ckgl_kctj, ckgl_kctj_cbj,
  ckgl_kctj_report_Designer, ckgl_kcalert, ckgl_kcalert_edit,
  ckgl_kcalert_Designer, ckgl_chsearch, ckgl_chsearch_Designer,
  jbfl_ghsjb, jbfl_ghsfl, jbfl_ghsjb_info,
  jbfl_ghsjb_info_designer, jbfl_ghsfl_info, jbfl_ghsfl_info_designer,
  jbfl_ghsjbfl_manage, jbfl_ghsjbfl_manage_tk, jbfl_ghsjbfl_manage_delete,
  jbfl_ghsjbfl_manage_designer_single_jbd, jbfl_ghsjbfl_manage_designer_single_fld, jbfl_ghsjbfl_manage_designer_all,
  jbfl_khjb, jbfl_khfl, jbfl_khjb_info,
  jbfl_khjb_info_designer, jbfl_khfl_info, jbfl_khfl_info_designer,
  jbfl_khjbfl_manage, jbfl_khjbfl_manage_fk, jbfl_khjbfl_manage_delete,
  jbfl_khjbfl_manage_designer_single_jbd, jbfl_khjbfl_manage_designer_single_fld, jbfl_khjbfl_manage_designer_all,
  cwgl_yggzjc, cwgl_yggzjc_gzb, cwgl_yggzjc_addjc,
  cwgl_yggzjc_jcsearch, cwgl_yggzjc_delgzb, cwgl_yggzjc_gzmxinfo,
  cwgl_yggzjc_gzmxinfo_designer, cwgl_xsyjtc, cwgl_xsyjtc_designer,
  cwgl_ghsyfk, cwgl_ghsyfk_fk, cwgl_ghsyfk_designer_single,
  cwgl_ghsyfk_designer_all, cwgl_ghsytk, cwgl_ghsytk_tk,
  cwgl_ghsytk_designer_single, cwgl_ghsytk_designer_all, cwgl_khysk,
  cwgl_khysk_sk, cwgl_khysk_designer_single, cwgl_khysk_designer_all,
  cwgl_khyfk, cwgl_khyfk_fk, cwgl_khyfk_designer_single,
  cwgl_khyfk_designer_all, jbsz_wxgzlx, sjwx_sljs,
  sjwx_sljs_wxsl, sjwx_sljs_wxsf, sjwx_sljs_qjjs,
  sjwx_sljs_delete, sjwx_sljs_designer, sjwx_sfinfo,
  sjwx_sfinfo_designer, tjcx_ghsbill, tjcx_ghsbill_designer_gh_ls,
  tjcx_ghsbill_designer_gh_hz, tjcx_ghsbill_designer_xs_ls, tjcx_ghsbill_designer_xs_hz,
  tjcx_ghsbill_designer_billinfo, tjcx_cgqk, tjcx_cgqk_designer_ls,
  tjcx_cgqk_designer_hz, tjcx_ygcg, tjcx_jxczhinfo,
  tjcx_jxczhinfo_designer, tjcx_khbill, tjcx_khbill_designer_xs_ls,
  tjcx_khbill_designer_xs_hz, tjcx_khbill_designer_billinfo, tjcx_xsqk,
  tjcx_xsqk_designer_ls, tjcx_xsqk_designer_hz, tjcx_ygxs,
  tjcx_viewch, tjcx_viewch_designer, tjcx_xsindex,
  tjcx_khindex, tjcx_ygindex, sjwh_sjbf,
  sjwh_sjhf, sjwh_sjys, sjwh_sjcsh
) VALUES (
  1, '系统管理员', 'Lp8w',
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
);

-- Settings: fuzzy search by default, automatic six-digit goods codes and four-digit
-- employee numbers without prefix, no backup folder chosen yet, no closing backup offer.
INSERT INTO baseset (
  id, gs_name, gs_fr, gs_dh, gs_dz, searchdefault,
  spbh_len, spbh_first, spbh_auto, yggh_len, yggh_first, yggh_auto,
  spzl_treeview_width, isprint_pos, printtitle1, printtitle2, printend1, printend2,
  print_name, IsPrintSell, Sellxyinfo, IsPrintRepair, Repairxyinfo, backpath,
  LastBackDate, back_hint
) VALUES (
  1, '', '', '', '', 0,
  6, '', 1, 4, '', 1,
  180, 0, '欢迎光临', '', '谢谢惠顾，欢迎再次光临！', '请保留小票，作为售后服务凭证',
  '', 0, '', 0, '', '888',
  '', 0
);

-- Layout of the goods grid before any change: one row per grid column.
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES
  (1, 'spzl', 'spbh', '商品编号', 80, 0, 1),
  (2, 'spzl', 'spmc', '商品名称', 130, 1, 1),
  (3, 'spzl', 'peijian', '附带配件', 100, 2, 1),
  (4, 'spzl', 'dw', '单位', 46, 3, 1),
  (5, 'spzl', 'cd', '产地', 66, 4, 1),
  (6, 'spzl', 'bxsj', '保修时间(月)', 80, 5, 1),
  (7, 'spzl', 'kcsl', '库存数量', 66, 6, 1),
  (8, 'spzl', 'jj', '预设进价', 70, 7, 1),
  (9, 'spzl', 'sj', '预设售价', 70, 8, 1),
  (10, 'spzl', 'pfj', '预设批发价', 70, 9, 1),
  (11, 'spzl', 'zjjj', '最近进价', 70, 10, 1),
  (12, 'spzl', 'zjjhrq', '最近进货日期', 80, 11, 1),
  (13, 'spzl', 'cbj', '成本价', 70, 12, 1),
  (14, 'spzl', 'kcsx', '库存上限', 70, 13, 1),
  (15, 'spzl', 'kcxx', '库存下限', 70, 14, 1),
  (16, 'spzl', 'gdtc', '固定提成金额', 80, 15, 1),
  (17, 'spzl', 'sjtc', '售价提成率%', 80, 16, 1),
  (18, 'spzl', 'lrtc', '利润提成率%', 80, 17, 1),
  (19, 'spzl', 'bz', '   备注', 150, 18, 1);

-- The built-in top-level category.
INSERT INTO splb (id, pid, lb_name, pyjm, haschild, gdtc, sjtc, lrtc) VALUES (1, 0, '配件类', 'PJL', 0, 0, 0, 0);
