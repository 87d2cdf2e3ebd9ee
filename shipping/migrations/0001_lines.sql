-- The record of every register, keyed as the register keys it: (shop, register, day, file,
-- number). Nothing is keyed by time: a register's clock may be wrong.

DO $$
BEGIN
  -- Group roles: each register logs in with a role of its own that is a member of
  -- zeko_register; head office reads through zeko_head_office.
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zeko_register') THEN
    CREATE ROLE zeko_register NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zeko_head_office') THEN
    CREATE ROLE zeko_head_office NOLOGIN;
  END IF;
END
$$;

-- Which login role is which register. Head office fills it in (README, "Head office").
CREATE TABLE zeko.registers (
  role_name name PRIMARY KEY,
  shop text NOT NULL,
  register_no integer NOT NULL,
  UNIQUE (shop, register_no)
);

CREATE TABLE zeko.lines (
  shop text NOT NULL,
  register_no integer NOT NULL,
  day date NOT NULL,              -- the date of the register's day file
  file text NOT NULL,             -- the day file's name: 2026-12-24.csv, 2026-12-24-2.csv
  number bigint NOT NULL,         -- 番号, the line's number in its day
  recorded_time text NOT NULL,    -- 日時 as the register's clock wrote it
  instance text NOT NULL,         -- 起動ID
  kind text NOT NULL,             -- 売上, クリア, 開始, 終了, 引継, 入金, 出金, 領収書, 破損
  keyed text,
  quantity text,
  discount_rate text,
  discount_kind text,
  tax_rate numeric(9, 4),         -- percent, when a tax key was used
  tax_kind text,                  -- 標準 or 軽減
  amount numeric(24, 4),          -- 売上: the amount; 入金/出金: the cash; 領収書: its total
  total numeric(24, 4),           -- 合計金額 after the line
  reference text,                 -- 引継元, the reason, or the receipt's number
  prior_total numeric(24, 4),     -- クリア, 引継: the total before
  line_hash bigint NOT NULL,      -- FNV-1a of the line's text as sent
  received_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (shop, register_no, day, file, number)
) PARTITION BY RANGE (day);

-- One partition a month, made on demand by whoever ships the first line of that month.
CREATE FUNCTION zeko.ensure_month(d date) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, zeko AS $$
DECLARE
  first date := date_trunc('month', d)::date;
  part text := format('lines_%s', to_char(first, 'YYYY_MM'));
BEGIN
  IF to_regclass(format('zeko.%I', part)) IS NOT NULL THEN
    RETURN;
  END IF;
  PERFORM pg_advisory_xact_lock(hashtext('zeko.ensure_month'));
  IF to_regclass(format('zeko.%I', part)) IS NULL THEN
    EXECUTE format('CREATE TABLE zeko.%I PARTITION OF zeko.lines FOR VALUES FROM (%L) TO (%L)',
                   part, first, (first + interval '1 month')::date);
  END IF;
END
$$;

-- A line that differs from what was sent under its key, as the register found it on its disk.
-- The sent line stays as it was; this is the report.
CREATE TABLE zeko.line_conflicts (
  shop text NOT NULL,
  register_no integer NOT NULL,
  day date NOT NULL,
  file text NOT NULL,
  number bigint NOT NULL,
  sent_hash bigint NOT NULL,
  disk_hash bigint NOT NULL,
  disk_text text NOT NULL,
  reported_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (shop, register_no, day, file, number, disk_hash)
);

-- The till's closes (records/closes.csv), one row each as the register wrote it.
CREATE TABLE zeko.closes (
  shop text NOT NULL,
  register_no integer NOT NULL,
  number bigint NOT NULL,         -- 精算番号
  row_text text NOT NULL,
  row_hash bigint NOT NULL,
  received_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (shop, register_no, number)
);

-- Each register's last contact: its own clock beside the server's at that moment.
CREATE TABLE zeko.register_contacts (
  shop text NOT NULL,
  register_no integer NOT NULL,
  register_clock timestamptz NOT NULL,
  server_clock timestamptz NOT NULL,
  PRIMARY KEY (shop, register_no)
);

-- A register's role sees and adds only its own rows.
ALTER TABLE zeko.registers ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_role ON zeko.registers FOR SELECT TO zeko_register
  USING (role_name = current_user);

CREATE FUNCTION zeko.is_own(s text, r integer) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, zeko AS $$
  SELECT EXISTS (SELECT 1 FROM zeko.registers g
                 WHERE g.role_name = session_user AND g.shop = s AND g.register_no = r)
$$;

ALTER TABLE zeko.lines ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_lines ON zeko.lines FOR ALL TO zeko_register
  USING (zeko.is_own(shop, register_no)) WITH CHECK (zeko.is_own(shop, register_no));
ALTER TABLE zeko.line_conflicts ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_conflicts ON zeko.line_conflicts FOR ALL TO zeko_register
  USING (zeko.is_own(shop, register_no)) WITH CHECK (zeko.is_own(shop, register_no));
ALTER TABLE zeko.closes ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_closes ON zeko.closes FOR ALL TO zeko_register
  USING (zeko.is_own(shop, register_no)) WITH CHECK (zeko.is_own(shop, register_no));
ALTER TABLE zeko.register_contacts ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_contact ON zeko.register_contacts FOR ALL TO zeko_register
  USING (zeko.is_own(shop, register_no)) WITH CHECK (zeko.is_own(shop, register_no));
-- Head office reads everything.
CREATE POLICY head_office ON zeko.lines FOR SELECT TO zeko_head_office USING (true);
CREATE POLICY head_office ON zeko.line_conflicts FOR SELECT TO zeko_head_office USING (true);
CREATE POLICY head_office ON zeko.closes FOR SELECT TO zeko_head_office USING (true);
CREATE POLICY head_office ON zeko.register_contacts FOR SELECT TO zeko_head_office USING (true);
CREATE POLICY head_office ON zeko.registers FOR SELECT TO zeko_head_office USING (true);

GRANT USAGE ON SCHEMA zeko TO zeko_register, zeko_head_office;
GRANT SELECT ON zeko.schema_migrations TO zeko_register, zeko_head_office;
GRANT SELECT ON zeko.registers TO zeko_register, zeko_head_office;
-- No UPDATE or DELETE: a register never rewrites what it sent.
GRANT SELECT, INSERT ON zeko.lines, zeko.line_conflicts, zeko.closes TO zeko_register;
GRANT SELECT, INSERT, UPDATE ON zeko.register_contacts TO zeko_register;
GRANT SELECT ON zeko.lines, zeko.line_conflicts, zeko.closes, zeko.register_contacts
  TO zeko_head_office;
REVOKE ALL ON FUNCTION zeko.ensure_month(date) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION zeko.ensure_month(date) TO zeko_register;
