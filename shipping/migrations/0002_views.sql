-- Head office's figures, as views any SQL client or spreadsheet can read. Sales are lines of
-- kind 売上; the tax a rate's sales include is rounded down once per rate, per register and
-- day, as the register's own figures round it.

-- A day's lines are read by day first.
CREATE INDEX lines_by_day ON zeko.lines (day, shop, register_no);

-- floor(sum × rate / (100 + rate)) in whole yen, exactly (numeric division is rounded, a floor
-- of it could land on the wrong side of a whole yen).
CREATE FUNCTION zeko.tax_included(amount numeric, rate numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN rate <= 0 THEN 0::numeric
         ELSE div(amount * rate, 100 + rate)
              - CASE WHEN amount * rate < 0 AND mod(amount * rate, 100 + rate) <> 0 THEN 1 ELSE 0 END
         END
$$;

-- Per register, day, rate and its kind (標準, 軽減).
CREATE VIEW zeko.register_day_rates AS
SELECT shop, register_no, day, tax_rate, coalesce(tax_kind, '') AS tax_kind,
       count(*) AS sales, sum(amount) AS amount, zeko.tax_included(sum(amount), tax_rate) AS tax
FROM zeko.lines
WHERE kind = '売上' AND tax_rate IS NOT NULL
GROUP BY shop, register_no, day, tax_rate, coalesce(tax_kind, '');

-- Per shop, day and rate: the registers' figures added up, each rounded as it was.
CREATE VIEW zeko.shop_day_rates AS
SELECT shop, day, tax_rate, tax_kind, sum(sales) AS sales, sum(amount) AS amount, sum(tax) AS tax
FROM zeko.register_day_rates
GROUP BY shop, day, tax_rate, tax_kind;

-- Per register, day and kind of line: how many and the amounts they carry.
CREATE VIEW zeko.register_day_kinds AS
SELECT shop, register_no, day, kind, count(*) AS lines, sum(amount) AS amount
FROM zeko.lines
GROUP BY shop, register_no, day, kind;

-- Per register and day: the sales, those without tax, the cash in and out, and the last line.
CREATE VIEW zeko.register_days AS
SELECT shop, register_no, day,
       count(*) FILTER (WHERE kind = '売上') AS sales,
       coalesce(sum(amount) FILTER (WHERE kind = '売上'), 0) AS sales_amount,
       coalesce(sum(amount) FILTER (WHERE kind = '売上' AND tax_rate IS NULL), 0) AS without_tax,
       coalesce(sum(amount) FILTER (WHERE kind = '入金'), 0) AS paid_in,
       coalesce(sum(amount) FILTER (WHERE kind = '出金'), 0) AS paid_out,
       count(*) FILTER (WHERE kind = '領収書') AS receipts,
       count(*) AS lines,
       max(number) AS last_number,
       max(received_at) AS last_received_at
FROM zeko.lines
GROUP BY shop, register_no, day;

-- Per shop and day.
CREATE VIEW zeko.shop_days AS
SELECT shop, day, count(*) AS registers, sum(sales) AS sales, sum(sales_amount) AS sales_amount,
       sum(without_tax) AS without_tax, sum(paid_in) AS paid_in, sum(paid_out) AS paid_out,
       sum(receipts) AS receipts, max(last_received_at) AS last_received_at
FROM zeko.register_days
GROUP BY shop, day;

-- Each register as the server last heard of it: its last line, when that arrived, and how far
-- its clock was from the server's at its last contact. A register whose lines stopped arriving
-- shows by its last_received_at; one whose clock is more than five minutes off by
-- clock_disagrees.
CREATE VIEW zeko.register_status AS
SELECT c.shop, c.register_no,
       l.day AS last_day, l.file AS last_file, l.number AS last_number,
       l.recorded_time AS last_recorded_time, l.received_at AS last_received_at,
       c.register_clock, c.server_clock,
       c.register_clock - c.server_clock AS clock_offset,
       abs(extract(epoch FROM c.register_clock - c.server_clock)) > 300 AS clock_disagrees
FROM zeko.register_contacts c
LEFT JOIN LATERAL (
  SELECT day, file, number, recorded_time, received_at FROM zeko.lines x
  WHERE x.shop = c.shop AND x.register_no = c.register_no
  ORDER BY day DESC, number DESC LIMIT 1
) l ON true;

GRANT SELECT ON zeko.register_day_rates, zeko.shop_day_rates, zeko.register_day_kinds,
  zeko.register_days, zeko.shop_days, zeko.register_status TO zeko_head_office;
