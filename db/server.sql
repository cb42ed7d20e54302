-- What a shop's database on a PostgreSQL server has beside the tables,
-- indexes and views of schema.sql (which the program puts in the server's
-- words itself): the functions the file's engine has of its own and the
-- program's statements use, and the triggers that keep the ledger's totals,
-- doing on the server exactly what schema.sql's triggers do on the file.
-- Run as it is, after the tables.

-- The file's round(x): half away from zero, the REAL arithmetic as the file
-- does it; round(x, n) to n places of the figure's shortest text.
create function sqlite_round(x double precision) returns double precision
  language sql immutable parallel safe
  as $$ select case when x >= 0 then trunc(x + 0.5) else -trunc(-x + 0.5) end $$;
create function sqlite_round(x double precision, n integer) returns double precision
  language sql immutable parallel safe
  as $$ select case when n <= 0 then sqlite_round(x) else round(x::text::numeric, least(n, 30))::double precision end $$;
create function sqlite_round(x numeric) returns numeric
  language sql immutable parallel safe as $$ select round(x) $$;
create function sqlite_round(x numeric, n integer) returns numeric
  language sql immutable parallel safe as $$ select round(x, greatest(0, least(n, 30))) $$;
create function sqlite_round(x bigint) returns bigint
  language sql immutable parallel safe as $$ select x $$;
create function sqlite_round(x bigint, n integer) returns bigint
  language sql immutable parallel safe as $$ select x $$;

-- The file's cast(x as integer): a REAL cut toward zero, a text's leading
-- whole number (0 when it has none).
create function sqlite_int(x double precision) returns bigint
  language sql immutable parallel safe as $$ select trunc(x)::bigint $$;
create function sqlite_int(x numeric) returns bigint
  language sql immutable parallel safe as $$ select trunc(x)::bigint $$;
create function sqlite_int(x bigint) returns bigint
  language sql immutable parallel safe as $$ select x $$;
create function sqlite_int(x text) returns bigint
  language sql immutable parallel safe
  as $$ select coalesce(substring(ltrim(x) from '^[+-]?[0-9]+')::bigint, 0) $$;

-- The file's substr with positions given as whole numbers of any size: a
-- start below 1 counts from the end, as the file does.
create function substr(x text, y bigint, z bigint) returns text
  language sql immutable parallel safe
  as $$ select case when y > 0 then pg_catalog.substr(x, y::int, greatest(z, 0)::int)
                    when y = 0 then pg_catalog.substr(x, 1, greatest(z - 1, 0)::int)
                    else pg_catalog.substr(x, greatest(length(x) + y + 1, 1)::int,
                                           greatest(z - greatest(-(length(x) + y), 0), 0)::int) end $$;
create function substr(x text, y bigint) returns text
  language sql immutable parallel safe
  as $$ select case when y > 0 then pg_catalog.substr(x, y::int)
                    when y = 0 then x
                    else pg_catalog.substr(x, greatest(length(x) + y + 1, 1)::int) end $$;

-- Money sums exact to the ten-thousandth, as the file's money_sum gives
-- them (kit/db/moneysum.h): the program writes money_sum(x[, n]); on the
-- server it reads money_result(sum(money_tt(x)[*n]), sum(money_rest(x)[*n])),
-- which the built-in sums add quickly. money_tt is a figure's whole
-- ten-thousandths, money_rest what it holds beyond them. A finite figure
-- past what the program holds stops the statement, as on the file: added
-- as a REAL its sum would depend on the order of the rows. From 2^49 on a
-- figure is a whole number of eighths, its ten-thousandths exact.
create function money_past(x double precision) returns bigint
  language plpgsql immutable parallel safe as $$
begin
  raise exception '%', '合计金额太大，超出了本软件能准确计算的范围（最大为 922337203685477.5807），无法显示。请缩小查询的范围后再查询。';
end $$;
create function money_tt(x double precision) returns bigint
  language sql immutable parallel safe
  as $$ select case when abs(x) < 562949953421312 then
           sqlite_int(sqlite_round(x * 10000)) + sqlite_int(sqlite_round((x - sqlite_round(x * 10000) / 10000) * 10000))
                    when abs(x) <= 922337203685477.5 then (x * 8)::bigint * 1250
                    when x not in ('NaN', 'Infinity', '-Infinity') then money_past(x)
         end $$;
create function money_rest(x double precision) returns double precision
  language sql immutable parallel safe
  as $$ select x - coalesce(money_tt(x), 0)::double precision / 10000 $$;
create function money_tt(x numeric) returns numeric
  language sql immutable parallel safe as $$ select trunc(round(x, 4) * 10000) $$;
create function money_rest(x numeric) returns double precision
  language sql immutable parallel safe as $$ select (x - round(x, 4))::double precision $$;
create function money_tt(x bigint) returns numeric
  language sql immutable parallel safe as $$ select x::numeric * 10000 $$;
create function money_rest(x bigint) returns double precision
  language sql immutable parallel safe as $$ select 0::double precision $$;
create function money_tt(x text) returns numeric
  language sql immutable parallel safe as $$ select money_tt(x::double precision)::numeric $$;
create function money_rest(x text) returns double precision
  language sql immutable parallel safe as $$ select money_rest(x::double precision) $$;

-- The sum of `whole` ten-thousandths and what figures held beyond them: an
-- exact figure of four places, or past what the program computes an error
-- that says so; null for no figure.
create function money_result(whole numeric, beyond double precision) returns numeric
  language plpgsql immutable parallel safe as $$
begin
  if whole is null then
    return null;
  end if;
  if abs(whole) > 9223372036854775807 then
    raise exception '%', '合计金额太大，超出了本软件能准确计算的范围（最大为 922337203685477.5807），无法显示。请缩小查询的范围后再查询。';
  end if;
  if coalesce(beyond, 0) = 0 then
    return round(whole / 10000, 4);
  end if;
  return round(whole / 10000, 4) + beyond::numeric;
end $$;

-- money_of(w, r[, h]): a running sum kept as h*KeptCarry + w whole
-- ten-thousandths and r beyond them, as money_sum gives a sum.
create function money_of(w bigint, r double precision, h bigint) returns numeric
  language sql immutable parallel safe
  as $$ select money_result(w::numeric + coalesce(h, 0)::numeric * 10000000000000000, r) $$;
create function money_of(w bigint, r double precision) returns numeric
  language sql immutable parallel safe as $$ select money_result(w::numeric, r) $$;

-- The newest number each AUTOINCREMENT table handed out, as the file keeps
-- it: a row's id is past every id the table ever had, also after the newest
-- row is removed.
create table sqlite_sequence (name text collate "C" primary key, seq bigint);

create function qy_autoincrement() returns trigger language plpgsql as $$
declare
  newest bigint;
  taken bigint;
begin
  if new.id is null then
    select coalesce(max(seq), 0) into newest from sqlite_sequence where name = tg_table_name;
    execute format('select coalesce(max(id), 0) from %I', tg_table_name) into taken;
    new.id := greatest(newest, taken) + 1;
  end if;
  update sqlite_sequence set seq = greatest(seq, new.id) where name = tg_table_name;
  if not found then
    insert into sqlite_sequence (name, seq) values (tg_table_name, new.id);
  end if;
  return new;
end $$;

-- The file's catalogue of tables, indexes, views and triggers, as far as
-- the program reads it.
-- the program reads it. Its rows come in the order they were made (ctid,
-- which the file's rowid is read as).
-- A table's sql is its CREATE TABLE in the file's words, as far as the
-- program reads it: its columns, their types and keys, AUTOINCREMENT where
-- the table numbers its rows so.
create view sqlite_master as
  select 'table'::text as type, c.relname::text as name, c.relname::text as tbl_name, 0 as rootpage,
         'CREATE TABLE ' || c.relname || ' (' ||
           (select string_agg(a.attname || ' ' ||
                     case format_type(a.atttypid, a.atttypmod) when 'bigint' then 'INTEGER'
                       when 'double precision' then 'REAL' when 'text' then 'TEXT' when 'bytea' then 'BLOB'
                       else upper(format_type(a.atttypid, a.atttypmod)) end ||
                     case when a.attnum = any(i.indkey) then ' PRIMARY KEY' ||
                       case when exists (select 1 from pg_trigger g where g.tgrelid = c.oid and g.tgname = 'qy_seq_' || c.relname)
                            then ' AUTOINCREMENT' else '' end else '' end,
                     ', ' order by a.attnum)
              from pg_attribute a left join pg_index i on i.indrelid = c.oid and i.indisprimary
             where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped) || ')' as sql,
         c.oid::bigint as ctid
    from pg_class c where c.relnamespace = current_schema()::regnamespace and c.relkind = 'r'
  union all
  select 'index', i.relname::text, t.relname::text, 0, pg_get_indexdef(i.oid), i.oid::bigint
    from pg_index x join pg_class i on i.oid = x.indexrelid join pg_class t on t.oid = x.indrelid
   where t.relnamespace = current_schema()::regnamespace and not x.indisprimary
  union all
  select 'view', c.relname::text, c.relname::text, 0, pg_get_viewdef(c.oid), c.oid::bigint
    from pg_class c where c.relnamespace = current_schema()::regnamespace and c.relkind = 'v'
  union all
  select 'trigger', g.tgname::text, c.relname::text, 0, pg_get_triggerdef(g.oid), g.oid::bigint
    from pg_trigger g join pg_class c on c.oid = g.tgrelid
   where c.relnamespace = current_schema()::regnamespace and not g.tgisinternal and g.tgname not like 'qy\_%';

-- The file's date(d, modifier) for the modifiers the program's statements
-- use ('-1 day', '+3 days', 'start of month'), its typeof() and total().
create function date(d text) returns text
  language sql immutable parallel safe as $$ select to_char(d::date, 'YYYY-MM-DD') $$;
create function date(d text, modifier text) returns text
  language sql immutable parallel safe
  as $$ select to_char(case when lower(modifier) = 'start of month' then date_trunc('month', d::date)::date
                            else (d::date + modifier::interval)::date end, 'YYYY-MM-DD') $$;
create function typeof(x anyelement) returns text
  language sql immutable parallel safe
  as $$ select case when x is null then 'null'
                    when pg_typeof(x) in ('bigint'::regtype, 'integer'::regtype, 'smallint'::regtype, 'boolean'::regtype) then 'integer'
                    when pg_typeof(x) in ('double precision'::regtype, 'real'::regtype, 'numeric'::regtype) then 'real'
                    when pg_typeof(x) = 'bytea'::regtype then 'blob'
                    else 'text' end $$;
create aggregate total(double precision) (sfunc = float8pl, stype = double precision, initcond = '0');

-- The bills whose rows of tempygb a change makes stale. A ledger row without
-- a bill number is no bill's profit.
create function qy_stale(bill text) returns void language sql as $$
  insert into tempygb_stale (djh) select bill where bill is not null on conflict do nothing $$;
create function qy_unbuilt(bill text) returns void language sql as $$
  delete from tempygb_state where bill is null $$;

create function tempygb_xsd() returns trigger language plpgsql as $$
begin
  if tg_op <> 'INSERT' then perform qy_stale(old.xsid); perform qy_unbuilt(old.xsid); end if;
  if tg_op <> 'DELETE' then perform qy_stale(new.xsid); perform qy_unbuilt(new.xsid); end if;
  return null;
end $$;
create trigger tempygb_xsd_insert after insert on xsd for each row execute function tempygb_xsd();
create trigger tempygb_xsd_update after update of id,xsid,xsrq,fkfs,xsjsr,khmc,chck,ysje,ys,wsje,czy,bz on xsd
  for each row execute function tempygb_xsd();
create trigger tempygb_xsd_delete after delete on xsd for each row execute function tempygb_xsd();

create function tempygb_xsthd() returns trigger language plpgsql as $$
begin
  if tg_op <> 'INSERT' then perform qy_stale(old.tsid); perform qy_unbuilt(old.tsid); end if;
  if tg_op <> 'DELETE' then perform qy_stale(new.tsid); perform qy_unbuilt(new.tsid); end if;
  return null;
end $$;
create trigger tempygb_xsthd_insert after insert on xsthd for each row execute function tempygb_xsthd();
create trigger tempygb_xsthd_update after update of id,tsid,tsrq,fkfs,tsjsr,khmc,shck,yfje,yf,wfje,czy,bz on xsthd
  for each row execute function tempygb_xsthd();
create trigger tempygb_xsthd_delete after delete on xsthd for each row execute function tempygb_xsthd();

create function tempygb_rkd() returns trigger language plpgsql as $$
begin
  if tg_op <> 'INSERT' then perform qy_stale(old.rkid); perform qy_unbuilt(old.rkid); end if;
  if tg_op <> 'DELETE' then perform qy_stale(new.rkid); perform qy_unbuilt(new.rkid); end if;
  return null;
end $$;
create trigger tempygb_rkd_insert after insert on rkd for each row execute function tempygb_rkd();
create trigger tempygb_rkd_update after update of id,rkid,rkrq,fkfs,rkjsr,ghs,shck,yfje,yf,wfje,czy,bz on rkd
  for each row execute function tempygb_rkd();
create trigger tempygb_rkd_delete after delete on rkd for each row execute function tempygb_rkd();

create function tempygb_thd() returns trigger language plpgsql as $$
begin
  if tg_op <> 'INSERT' then perform qy_stale(old.thid); perform qy_unbuilt(old.thid); end if;
  if tg_op <> 'DELETE' then perform qy_stale(new.thid); perform qy_unbuilt(new.thid); end if;
  return null;
end $$;
create trigger tempygb_thd_insert after insert on thd for each row execute function tempygb_thd();
create trigger tempygb_thd_update after update of id,thid,thrq,tkfs,thjsr,ghs,thck,ytje,yt,wtje,czy,bz on thd
  for each row execute function tempygb_thd();
create trigger tempygb_thd_delete after delete on thd for each row execute function tempygb_thd();

create function tempygb_spzhd() returns trigger language plpgsql as $$
begin
  if tg_op <> 'INSERT' then perform qy_stale(old.djh); end if;
  if tg_op <> 'DELETE' then perform qy_stale(new.djh); end if;
  return null;
end $$;
create trigger tempygb_spzhd_insert after insert on spzhd for each row execute function tempygb_spzhd();
create trigger tempygb_spzhd_update after update of djh,lr on spzhd for each row execute function tempygb_spzhd();
create trigger tempygb_spzhd_delete after delete on spzhd for each row execute function tempygb_spzhd();

-- The kept totals of the commission ledger (ygz_tc_jsr, ygz_tc_kh,
-- ygz_tc_sp): a ledger row taken in (k 1) or out (k -1) of its key's
-- figures, with the same arithmetic as the file's triggers: the whole
-- ten-thousandths below KeptCarry in _w, what passes it in _h, what a value
-- holds beyond four places in _r.
create function qy_kept_tt(x double precision) returns bigint
  language sql immutable parallel safe
  as $$ select sqlite_int(sqlite_round(x * 10000)) + sqlite_int(sqlite_round((x - sqlite_round(x * 10000) / 10000) * 10000)) $$;

create view ygz_tc_jsr_change as
  select jsr, 0 as k, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje from ygz_tc_info where false;
create function ygz_tc_jsr_add() returns trigger language plpgsql as $$
declare
  zje bigint := qy_kept_tt(coalesce(new.zje, 0));
  lr bigint := qy_kept_tt(coalesce(new.lr, 0));
  gd bigint := qy_kept_tt(coalesce(new.gdtcje, 0));
  sj bigint := qy_kept_tt(coalesce(new.sjtcje, 0));
  lt bigint := qy_kept_tt(coalesce(new.lrtcje, 0));
  zt bigint := qy_kept_tt(coalesce(new.ztcje, 0));
begin
  if new.jsr is null then
    return null;
  end if;
  insert into ygz_tc_jsr (jsr) values (new.jsr) on conflict do nothing;
  update ygz_tc_jsr set n = n + new.k,
      sl = sl + new.k * coalesce(new.sl, 0),
      zje_h = zje_h + (zje_w + new.k * zje) / 10000000000000000,
      zje_w = (zje_w + new.k * zje) % 10000000000000000,
      zje_r = zje_r + new.k * (coalesce(new.zje, 0) - zje::double precision / 10000.0::double precision),
      lr_h = lr_h + (lr_w + new.k * lr) / 10000000000000000,
      lr_w = (lr_w + new.k * lr) % 10000000000000000,
      lr_r = lr_r + new.k * (coalesce(new.lr, 0) - lr::double precision / 10000.0::double precision),
      gdtcje_h = gdtcje_h + (gdtcje_w + new.k * gd) / 10000000000000000,
      gdtcje_w = (gdtcje_w + new.k * gd) % 10000000000000000,
      gdtcje_r = gdtcje_r + new.k * (coalesce(new.gdtcje, 0) - gd::double precision / 10000.0::double precision),
      sjtcje_h = sjtcje_h + (sjtcje_w + new.k * sj) / 10000000000000000,
      sjtcje_w = (sjtcje_w + new.k * sj) % 10000000000000000,
      sjtcje_r = sjtcje_r + new.k * (coalesce(new.sjtcje, 0) - sj::double precision / 10000.0::double precision),
      lrtcje_h = lrtcje_h + (lrtcje_w + new.k * lt) / 10000000000000000,
      lrtcje_w = (lrtcje_w + new.k * lt) % 10000000000000000,
      lrtcje_r = lrtcje_r + new.k * (coalesce(new.lrtcje, 0) - lt::double precision / 10000.0::double precision),
      ztcje_h = ztcje_h + (ztcje_w + new.k * zt) / 10000000000000000,
      ztcje_w = (ztcje_w + new.k * zt) % 10000000000000000,
      ztcje_r = ztcje_r + new.k * (coalesce(new.ztcje, 0) - zt::double precision / 10000.0::double precision)
    where jsr = new.jsr;
  delete from ygz_tc_jsr where jsr = new.jsr and n = 0;
  return new;
end $$;
create trigger ygz_tc_jsr_add instead of insert on ygz_tc_jsr_change for each row execute function ygz_tc_jsr_add();

create view ygz_tc_kh_change as
  select khmc, 0 as k, sl, zje, lr from ygz_tc_info where false;
create function ygz_tc_kh_add() returns trigger language plpgsql as $$
declare
  zje bigint := qy_kept_tt(coalesce(new.zje, 0));
  lr bigint := qy_kept_tt(coalesce(new.lr, 0));
begin
  if new.khmc is null then
    return null;
  end if;
  insert into ygz_tc_kh (khmc) values (new.khmc) on conflict do nothing;
  update ygz_tc_kh set n = n + new.k,
      sl = sl + new.k * coalesce(new.sl, 0),
      zje_h = zje_h + (zje_w + new.k * zje) / 10000000000000000,
      zje_w = (zje_w + new.k * zje) % 10000000000000000,
      zje_r = zje_r + new.k * (coalesce(new.zje, 0) - zje::double precision / 10000.0::double precision),
      lr_h = lr_h + (lr_w + new.k * lr) / 10000000000000000,
      lr_w = (lr_w + new.k * lr) % 10000000000000000,
      lr_r = lr_r + new.k * (coalesce(new.lr, 0) - lr::double precision / 10000.0::double precision)
    where khmc = new.khmc;
  delete from ygz_tc_kh where khmc = new.khmc and n = 0;
  return new;
end $$;
create trigger ygz_tc_kh_add instead of insert on ygz_tc_kh_change for each row execute function ygz_tc_kh_add();

create view ygz_tc_sp_change as
  select spbh, 0 as k, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje from ygz_tc_info where false;
create function ygz_tc_sp_add() returns trigger language plpgsql as $$
declare
  zje bigint := qy_kept_tt(coalesce(new.zje, 0));
  lr bigint := qy_kept_tt(coalesce(new.lr, 0));
  gd bigint := qy_kept_tt(coalesce(new.gdtcje, 0));
  sj bigint := qy_kept_tt(coalesce(new.sjtcje, 0));
  lt bigint := qy_kept_tt(coalesce(new.lrtcje, 0));
  zt bigint := qy_kept_tt(coalesce(new.ztcje, 0));
begin
  if new.spbh is null then
    return null;
  end if;
  insert into ygz_tc_sp (spbh) values (new.spbh) on conflict do nothing;
  update ygz_tc_sp set n = n + new.k,
      sl = sl + new.k * coalesce(new.sl, 0),
      zje_h = zje_h + (zje_w + new.k * zje) / 10000000000000000,
      zje_w = (zje_w + new.k * zje) % 10000000000000000,
      zje_r = zje_r + new.k * (coalesce(new.zje, 0) - zje::double precision / 10000.0::double precision),
      lr_h = lr_h + (lr_w + new.k * lr) / 10000000000000000,
      lr_w = (lr_w + new.k * lr) % 10000000000000000,
      lr_r = lr_r + new.k * (coalesce(new.lr, 0) - lr::double precision / 10000.0::double precision),
      gdtcje_h = gdtcje_h + (gdtcje_w + new.k * gd) / 10000000000000000,
      gdtcje_w = (gdtcje_w + new.k * gd) % 10000000000000000,
      gdtcje_r = gdtcje_r + new.k * (coalesce(new.gdtcje, 0) - gd::double precision / 10000.0::double precision),
      sjtcje_h = sjtcje_h + (sjtcje_w + new.k * sj) / 10000000000000000,
      sjtcje_w = (sjtcje_w + new.k * sj) % 10000000000000000,
      sjtcje_r = sjtcje_r + new.k * (coalesce(new.sjtcje, 0) - sj::double precision / 10000.0::double precision),
      lrtcje_h = lrtcje_h + (lrtcje_w + new.k * lt) / 10000000000000000,
      lrtcje_w = (lrtcje_w + new.k * lt) % 10000000000000000,
      lrtcje_r = lrtcje_r + new.k * (coalesce(new.lrtcje, 0) - lt::double precision / 10000.0::double precision),
      ztcje_h = ztcje_h + (ztcje_w + new.k * zt) / 10000000000000000,
      ztcje_w = (ztcje_w + new.k * zt) % 10000000000000000,
      ztcje_r = ztcje_r + new.k * (coalesce(new.ztcje, 0) - zt::double precision / 10000.0::double precision)
    where spbh = new.spbh;
  delete from ygz_tc_sp where spbh = new.spbh and n = 0;
  return new;
end $$;
create trigger ygz_tc_sp_add instead of insert on ygz_tc_sp_change for each row execute function ygz_tc_sp_add();

-- Every ledger row goes into the three kept totals as it comes and goes.
create function ygz_tc_jsr_keep() returns trigger language plpgsql as $$
begin
  if tg_op <> 'INSERT' then
    insert into ygz_tc_jsr_change values (old.jsr, -1, old.sl, old.zje, old.lr, old.gdtcje, old.sjtcje, old.lrtcje, old.ztcje);
  end if;
  if tg_op <> 'DELETE' then
    insert into ygz_tc_jsr_change values (new.jsr, 1, new.sl, new.zje, new.lr, new.gdtcje, new.sjtcje, new.lrtcje, new.ztcje);
  end if;
  return null;
end $$;
create trigger ygz_tc_jsr_insert after insert on ygz_tc_info for each row execute function ygz_tc_jsr_keep();
create trigger ygz_tc_jsr_delete after delete on ygz_tc_info for each row execute function ygz_tc_jsr_keep();
create trigger ygz_tc_jsr_update after update of jsr,sl,zje,lr,gdtcje,sjtcje,lrtcje,ztcje on ygz_tc_info
  for each row execute function ygz_tc_jsr_keep();

create function ygz_tc_kh_keep() returns trigger language plpgsql as $$
begin
  if tg_op <> 'INSERT' then
    insert into ygz_tc_kh_change values (old.khmc, -1, old.sl, old.zje, old.lr);
  end if;
  if tg_op <> 'DELETE' then
    insert into ygz_tc_kh_change values (new.khmc, 1, new.sl, new.zje, new.lr);
  end if;
  return null;
end $$;
create trigger ygz_tc_kh_insert after insert on ygz_tc_info for each row execute function ygz_tc_kh_keep();
create trigger ygz_tc_kh_delete after delete on ygz_tc_info for each row execute function ygz_tc_kh_keep();
create trigger ygz_tc_kh_update after update of khmc,sl,zje,lr on ygz_tc_info
  for each row execute function ygz_tc_kh_keep();

create function ygz_tc_sp_keep() returns trigger language plpgsql as $$
begin
  if tg_op <> 'INSERT' then
    insert into ygz_tc_sp_change values (old.spbh, -1, old.sl, old.zje, old.lr, old.gdtcje, old.sjtcje, old.lrtcje, old.ztcje);
  end if;
  if tg_op <> 'DELETE' then
    insert into ygz_tc_sp_change values (new.spbh, 1, new.sl, new.zje, new.lr, new.gdtcje, new.sjtcje, new.lrtcje, new.ztcje);
  end if;
  return null;
end $$;
create trigger ygz_tc_sp_insert after insert on ygz_tc_info for each row execute function ygz_tc_sp_keep();
create trigger ygz_tc_sp_delete after delete on ygz_tc_info for each row execute function ygz_tc_sp_keep();
create trigger ygz_tc_sp_update after update of spbh,sl,zje,lr,gdtcje,sjtcje,lrtcje,ztcje on ygz_tc_info
  for each row execute function ygz_tc_sp_keep();
